// The runtime's VM configuration file, jvm.cfg: which VMs the runtime
// carries, which are synonyms, which are no longer supported; its first row
// names the default VM.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/limits.h"
#include "platform/host.h"
#include "runtime/runtime.h"
#include "services/launchlog.h"
#include "services/report.h"
#include "services/status.h"

const char* VmTypeOf(const VmEntry* entry) {
    return entry->name[0] != '\0' ? entry->name + 1 : entry->name;
}

static bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

static const char* SkipBlanks(const char* text) {
    while (IsBlank(*text)) text++;
    return text;
}

static const char* SkipToken(const char* text) {
    while (*text != '\0' && !IsBlank(*text)) text++;
    return text;
}

// The keyword is matched by its first characters, so KNOWNS counts as
// KNOWN and WARNING as WARN. IGNORE, the mark of Java 9 and later runtimes
// for a VM type they do not ship, is tried after the other four.
static bool MatchKeyword(const char* word, VmKind* kind) {
    static const struct {
        const char* keyword;
        VmKind kind;
    } keywords[] = {{"KNOWN", KNOWN}, {"ALIASED_TO", ALIASED_TO}, {"WARN", WARN}, {"ERROR", ERROR},
                    {"IGNORE", IGNORE}};
    for (size_t i = 0; i < sizeof keywords / sizeof keywords[0]; i++) {
        if (strncmp(word, keywords[i].keyword, strlen(keywords[i].keyword)) == 0) {
            *kind = keywords[i].kind;
            return true;
        }
    }
    return false;
}

// Writes a warning on jvm.cfg (format holds the line number, then the path)
// and logs it.
static void WarnVmConfig(const char* format, int lineNumber, const char* path) {
    fprintf(stderr, format, lineNumber, path);
    if (LaunchLogOpen()) {
        char* text = FormatText(format, lineNumber, path);
        text[strlen(text) - 1] = '\0';  // the line feed
        LogLine("jvm.cfg %s", text);
        free(text);
    }
}

static const char* KindName(VmKind kind) {
    static const char* const names[] = {"KNOWN", "ALIASED_TO", "WARN", "ERROR", "IGNORE"};
    return names[kind];
}

// Examines one row that is not a comment: writes its warnings and, unless
// the row is skipped, stores its entry.
static void ReadVmRow(const char* row, int lineNumber, const char* path, VmTable* table) {
    if (row[0] != '-') WarnVmConfig("Warning: no leading - on line %d of `%s'\n", lineNumber, path);
    // The table grows to 10 entries first, then doubles, so that reading a
    // long file stays linear.
    GrowItems(&table->entries, table->count, table->count + 1, &table->capacity, 10);

    const char* nameEnd = SkipToken(row);
    const char* word = SkipBlanks(nameEnd);
    bool skipped = false;
    VmKind kind = KNOWN;
    const char* alias = NULL;
    const char* aliasEnd = NULL;
    if (*word == '\0') {
        WarnVmConfig("Warning: missing VM type on line %d of `%s'\n", lineNumber, path);
        skipped = true;
    } else if (!MatchKeyword(word, &kind)) {
        WarnVmConfig("Warning: unknown VM type on line %d of `%s'\n", lineNumber, path);
        kind = KNOWN;
    } else if (kind == ALIASED_TO) {
        alias = SkipBlanks(SkipToken(word));
        aliasEnd = SkipToken(alias);
        if (alias == aliasEnd) {
            WarnVmConfig("Warning: missing VM alias on line %d of `%s'\n", lineNumber, path);
            skipped = true;
        }
    }

    char* name = CopyTextPart(row, (size_t)(nameEnd - row));
    if (traceEnabled) printf("jvm.cfg[%d] = ->%s<-\n", table->count, name);
    if (skipped) {
        free(name);
        return;
    }
    VmEntry* entry = &table->entries[table->count++];
    entry->name = name;
    entry->kind = kind;
    entry->alias = kind == ALIASED_TO ? CopyTextPart(alias, (size_t)(aliasEnd - alias)) : NULL;
    LogLine("jvm.cfg entry %d: %s %s%s%s", table->count - 1, name, KindName(kind), entry->alias != NULL ? " " : "",
            entry->alias != NULL ? entry->alias : "");
}

// Reads the jvm.cfg at path into text; a longer one than the limit reads as
// if reading failed there.
static HostReadResult ReadVmConfigFile(const char* path, ByteBuffer* text) {
    HostReadResult result = HostReadWholeFile(path, hostText, maxVmConfigSize, hostLimitCuts, text);
    if (result == hostReadNotOpened && HostOpenRefusal() != NULL)
        LogLine("jvm.cfg %s: cannot be opened: %s", path, HostOpenRefusal());
    if (result == hostReadCut)
        LogLine("jvm.cfg %s is longer than %d MiB: only its first %d MiB are read", path, maxVmConfigSize >> 20,
                maxVmConfigSize >> 20);
    return result;
}

// Reads the runtime's jvm.cfg into text and sets *path to the file read:
// the architecture's own file, or where nothing at all exists there, the
// one directly in lib that Java 9 and later runtimes have. The first file
// is opened before its existence is asked, so that a file the host opens
// but cannot examine (a path too long for it) is still read. False when
// neither opens.
static bool ReadVmConfigText(const char* jreHome, char** path, ByteBuffer* text) {
    *path = FormatText("%s" HOST_FILE_SEPARATOR_TEXT HOST_VM_CONFIG_FILE, jreHome);
    if (ReadVmConfigFile(*path, text) != hostReadNotOpened) return true;
    if (HOST_VM_CONFIG_FALLBACK_FILE[0] == '\0' || HostPathExists(*path, hostPathAsLoaded)) return false;
    char* fallback = FormatText("%s" HOST_FILE_SEPARATOR_TEXT HOST_VM_CONFIG_FALLBACK_FILE, jreHome);
    if (ReadVmConfigFile(fallback, text) == hostReadNotOpened) {
        LogLine("jvm.cfg %s: missing, and %s cannot be opened", *path, fallback);
        free(fallback);
        return false;
    }
    LogLine("jvm.cfg %s: missing, reading %s", *path, fallback);
    free(*path);
    *path = fallback;
    return true;
}

int ParseVmConfig(const char* text, size_t length, const char* path, VmTable* table) {
    // Every physical line counts, comments included, so that the numbers in
    // the warnings are the file's own line numbers.
    int lineNumber = 0;
    size_t position = 0;
    const char* line;
    size_t lineLength;
    while (NextTextLine(text, length, &position, &line, &lineLength)) {
        lineNumber++;
        // A NUL byte in a row ends its text, as C reads it.
        char* row = CopyTextPart(line, CTextLength(line, lineLength));
        if (row[0] != '#') ReadVmRow(row, lineNumber, path, table);
        free(row);
    }
    return table->count;
}

int LoadVmConfig(const char* jreHome, VmTable* table) {
    int64_t start = traceEnabled ? ReadTimer() : 0;
    char* path = NULL;
    ByteBuffer text = {NULL, 0, 0};
    if (!ReadVmConfigText(jreHome, &path, &text)) {
        EndLaunchWithMessage(exitFailure, MessageWith("Error: could not open `%s'", path));
    }
    LogLine("jvm.cfg %s: reading", path);
    ParseVmConfig((const char*)text.bytes, text.length, path, table);
    FreeByteBuffer(&text);
    free(path);
    if (traceEnabled) PrintTimingLine("%ld micro seconds to parse jvm.cfg\n", start);
    return table->count;
}

int FindVmEntry(const VmTable* table, const char* text) {
    if (strncmp(text, "-J", 2) == 0) text += 2;
    for (int i = 0; i < table->count; i++) {
        if (strcmp(table->entries[i].name, text) == 0) return i;
    }
    return -1;
}

void ReleaseVmTable(VmTable* table) {
    for (int i = 0; i < table->count; i++) {
        free(table->entries[i].name);
        free(table->entries[i].alias);
    }
    free(table->entries);
    table->entries = NULL;
    table->count = 0;
    table->capacity = 0;
}
