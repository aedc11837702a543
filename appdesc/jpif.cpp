// The jpif file: a text file beside the executable whose first row chooses
// the runtime and whose further rows are leading arguments.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "appdesc/appdesc.h"
#include "base/limits.h"
#include "platform/host.h"
#include "services/launchlog.h"
#include "services/report.h"

// Where the executable's file name starts stem ends: at the last '.' of the
// file name, or at the end when the file name has none. Dots in directory
// names never count.
static size_t JpifStemLength(const char* path) {
    const char* name = PathName(path, HOST_FILE_SEPARATOR_TEXT);
    const char* dot = strrchr(name, '.');
    return dot != NULL ? (size_t)(dot - path) : strlen(path);
}

// Reads the jpif file at name into text; false when it cannot be opened
// (a FIFO, a device or a directory counts as a file that cannot be).
static bool ReadJpifText(const char* name, ByteBuffer* text) {
    HostReadResult result = HostReadWholeFile(name, hostText, maxJpifFileSize, hostLimitCuts, text);
    if (result == hostReadNotOpened) {
        const char* refusal = HostOpenRefusal();
        if (refusal != NULL)
            LogLine("jpif file %s: cannot be opened: %s", name, refusal);
        else
            LogLine("jpif file %s: cannot be opened", name);
        return false;
    }
    LogLine("jpif file %s: opened", name);
    // A longer file reads as if reading failed there: the rows read so far
    // count.
    if (result == hostReadCut)
        LogLine("jpif file %s is longer than %d MiB: only its first %d MiB are read", name, maxJpifFileSize >> 20,
                maxJpifFileSize >> 20);
    return true;
}

// Reads the first jpif name (the executable's stem and ".jpif") or, when
// that does not open, the second, one character shorter, so that
// myappw.exe finds myapp.jpif. Returns the name that opened, or NULL.
static char* ReadJpifTextBeside(const char* executablePath, ByteBuffer* text) {
    size_t stem = JpifStemLength(executablePath);
    char* first = FormatText("%.*s.jpif", (int)stem, executablePath);
    if (ReadJpifText(first, text)) return first;
    free(first);
    if (stem == 0) return NULL;
    char* second = FormatText("%.*s.jpif", (int)(stem - 1), executablePath);
    if (ReadJpifText(second, text)) return second;
    free(second);
    return NULL;
}

// The code page of UTF-8, in Windows' numbering, as HostCodePage gives it.
enum { utf8CodePage = 65001 };

bool JpifLooksLikeUtf16(const char* text, size_t length) {
    if (length >= 2 && (memcmp(text, "\xff\xfe", 2) == 0 || memcmp(text, "\xfe\xff", 2) == 0)) return true;
    size_t position = 0;
    const char* line;
    size_t lineLength;
    while (NextTextLine(text, length, &position, &line, &lineLength)) {
        // Row 1 is the first line that is no comment, as C reads it.
        if (CTextLength(line, lineLength) != 0 && line[0] == '#') continue;
        return memchr(line, '\0', lineLength) != NULL;
    }
    return false;
}

// Says in the log that row number (from 1) is not valid in the process's
// code page.
static void LogRowOutsideCodePage(const char* name, int number, unsigned codePage) {
    if (codePage == utf8CodePage)
        LogLine("jpif file %s: row %d is not valid UTF-8", name, number);
    else
        LogLine("jpif file %s: row %d is not valid in code page %u", name, number, codePage);
}

int ParseJpifText(const char* text, size_t length, const char* name, JpifRows* rows) {
    // Rows are read in the process's code page; the log says where the
    // file is not written in it. A host without a code page checks nothing.
    unsigned codePage = LaunchLogOpen() ? HostCodePage() : 0;
    bool utf16 = codePage != 0 && JpifLooksLikeUtf16(text, length);
    if (utf16) LogLine("jpif file %s: the file looks like UTF-16: save it as UTF-8 or ANSI", name);
    int count = 0;
    size_t position = 0;
    const char* line;
    size_t lineLength;
    while (NextTextLine(text, length, &position, &line, &lineLength)) {
        // A NUL byte in a row ends its text, as C reads it.
        char* row = CopyTextPart(line, CTextLength(line, lineLength));
        if (row[0] == '#') {
            free(row);
            continue;
        }
        if (count == maxJpifRows) {
            free(row);
            fprintf(stderr, "Warning: can't read more than %d entries from\n`%s'\n", maxJpifRows, name);
            LogLine("jpif file holds more than %d rows: the rest is not read", maxJpifRows);
            break;
        }
        if (traceEnabled) printf("java.cfg[%d] = ->%s<-\n", count, row);
        if (LaunchLogOpen()) LogLine("jpif row %d: %s", count + 1, MaskedOption(row));
        if (codePage != 0 && !utf16 && !HostTextInCodePage(row, strlen(row)))
            LogRowOutsideCodePage(name, count + 1, codePage);
        if (count == 0 && strncmp(row, "\xef\xbb\xbf", 3) == 0)
            LogLine("jpif row 1 begins with a UTF-8 byte-order mark, which is read as part of the row: "
                    "save the file without it");
        rows->rows[count++] = row;
    }
    rows->count = count;
    LogLine("jpif file: %d rows", count);
    return count;
}

int ReadJpifFile(const char* executablePath, JpifRows* rows) {
    rows->count = 0;
    int64_t start = traceEnabled ? ReadTimer() : 0;
    ByteBuffer text = {NULL, 0, 0};
    char* name = ReadJpifTextBeside(executablePath, &text);
    if (name == NULL) return 0;
    int count = ParseJpifText((const char*)text.bytes, text.length, name, rows);
    FreeByteBuffer(&text);
    free(name);
    if (traceEnabled) PrintTimingLine("%ld micro seconds to parse java.cfg\n", start);
    return count;
}

void ReleaseJpifRows(JpifRows* rows) {
    for (int i = 0; i < rows->count; i++) {
        free(rows->rows[i]);
        rows->rows[i] = NULL;
    }
}
