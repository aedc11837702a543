// The jpif file: a text file beside the executable whose first row chooses
// the runtime and whose further rows are leading arguments.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "appdesc/appdesc.h"
#include "launcher/launch.h"
#include "launcher/launchlog.h"
#include "launcher/report.h"
#include "platform/host.h"

char* jpifRows[maxJpifRows];
int jpifRowCount;

// Where the executable's file name starts stem ends: at the last '.' of the
// file name, or at the end when the file name has none. Dots in directory
// names never count.
static size_t JpifStemLength(const char* path) {
    const char* name = strrchr(path, HOST_FILE_SEPARATOR);
    name = name != NULL ? name + 1 : path;
    const char* dot = strrchr(name, '.');
    return dot != NULL ? (size_t)(dot - path) : strlen(path);
}

// Opens the first jpif name (the executable's stem and ".jpif") or, when
// that fails, the second, one character shorter, so that myappw.exe finds
// myapp.jpif. Sets *name to the name that opened.
static HostTextFile* OpenJpifFile(char** name) {
    const char* path = LauncherExecutablePath();
    size_t stem = JpifStemLength(path);
    char* first = FormatText("%.*s.jpif", (int)stem, path);
    HostTextFile* file = HostOpenTextFile(first);
    LogLine("jpif file %s: %s", first, file != NULL ? "opened" : "cannot be opened");
    if (file != NULL) {
        *name = first;
        return file;
    }
    free(first);
    if (stem == 0) return NULL;
    char* second = FormatText("%.*s.jpif", (int)(stem - 1), path);
    file = HostOpenTextFile(second);
    LogLine("jpif file %s: %s", second, file != NULL ? "opened" : "cannot be opened");
    if (file != NULL) {
        *name = second;
        return file;
    }
    free(second);
    return NULL;
}

int ReadJpifFile(void) {
    int64_t start = traceEnabled ? ReadTimer() : 0;
    char* name = NULL;
    HostTextFile* file = OpenJpifFile(&name);
    if (file == NULL) return 0;

    int count = 0;
    TextBuffer line = {NULL, 0, 0};
    while (ReadTextLine(file, &line)) {
        if (line.text[0] == '#') continue;
        if (count == maxJpifRows) {
            fprintf(stderr, "Warning: can't read more than %d entries from\n`%s'\n",
                    maxJpifRows, name);
            LogLine("jpif file holds more than %d rows: the rest is not read", maxJpifRows);
            break;
        }
        if (traceEnabled) printf("java.cfg[%d] = ->%s<-\n", count, line.text);
        if (LaunchLogOpen()) LogLine("jpif row %d: %s", count + 1, MaskedOption(line.text));
        if (count == 0 && strncmp(line.text, "\xef\xbb\xbf", 3) == 0)
            LogLine("jpif row 1 begins with a UTF-8 byte-order mark, which is read as part of the row: "
                    "save the file without it");
        jpifRows[count++] = CopyText(line.text);
    }
    free(line.text);
    HostCloseTextFile(file);
    jpifRowCount = count;
    LogLine("jpif file: %d rows", count);
    if (traceEnabled) PrintTimingLine("%ld micro seconds to parse java.cfg\n", start);
    return count;
}

void ReleaseJpifRows(void) {
    for (int i = 0; i < jpifRowCount; i++) {
        free(jpifRows[i]);
        jpifRows[i] = NULL;
    }
}
