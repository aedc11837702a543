// The runtime's VM configuration file, jvm.cfg: which VMs the runtime
// carries, which are synonyms, which are no longer supported; its first row
// names the default VM.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "launcher/launch.h"
#include "launcher/launchlog.h"
#include "launcher/report.h"
#include "platform/host.h"
#include "runtime/runtime.h"

VmTable vmTable;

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

// The table grows to 10 entries first, then doubles, so that reading a
// long file stays linear.
static void GrowVmTable(void) {
    int capacity = vmTable.capacity == 0 ? 10 : vmTable.capacity * 2;
    VmEntry* entries = (VmEntry*)AllocOrExit(sizeof(VmEntry) * (size_t)capacity);
    if (vmTable.count != 0) memcpy(entries, vmTable.entries, sizeof(VmEntry) * (size_t)vmTable.count);
    free(vmTable.entries);
    vmTable.entries = entries;
    vmTable.capacity = capacity;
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
static void ReadVmRow(const char* row, int lineNumber, const char* path) {
    if (row[0] != '-') WarnVmConfig("Warning: no leading - on line %d of `%s'\n", lineNumber, path);
    if (vmTable.count == vmTable.capacity) GrowVmTable();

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
    if (traceEnabled) printf("jvm.cfg[%d] = ->%s<-\n", vmTable.count, name);
    if (skipped) {
        free(name);
        return;
    }
    VmEntry* entry = &vmTable.entries[vmTable.count++];
    entry->name = name;
    entry->kind = kind;
    entry->alias = kind == ALIASED_TO ? CopyTextPart(alias, (size_t)(aliasEnd - alias)) : NULL;
    LogLine("jvm.cfg entry %d: %s %s%s%s", vmTable.count - 1, name, KindName(kind), entry->alias != NULL ? " " : "",
            entry->alias != NULL ? entry->alias : "");
}

// Opens the runtime's jvm.cfg and sets *path to the file opened: the
// architecture's own file, or where nothing at all exists there, the one
// directly in lib that Java 9 and later runtimes have. The first file is
// opened before its existence is asked, so that a file the host opens but
// cannot examine (a path too long for it) is still read.
static HostTextFile* OpenVmConfig(const char* jreHome, char** path) {
    *path = FormatText("%s" HOST_FILE_SEPARATOR_TEXT HOST_VM_CONFIG_FILE, jreHome);
    HostTextFile* own = HostOpenTextFile(*path);
    if (own != NULL || HOST_VM_CONFIG_FALLBACK_FILE[0] == '\0' || HostPathExists(*path)) return own;
    char* fallback = FormatText("%s" HOST_FILE_SEPARATOR_TEXT HOST_VM_CONFIG_FALLBACK_FILE, jreHome);
    HostTextFile* file = HostOpenTextFile(fallback);
    if (file == NULL) {
        LogLine("jvm.cfg %s: missing, and %s cannot be opened", *path, fallback);
        free(fallback);
        return NULL;
    }
    LogLine("jvm.cfg %s: missing, reading %s", *path, fallback);
    free(*path);
    *path = fallback;
    return file;
}

int LoadVmConfig(const char* jreHome) {
    int64_t start = traceEnabled ? ReadTimer() : 0;
    char* path = NULL;
    HostTextFile* file = OpenVmConfig(jreHome, &path);
    if (file == NULL) {
        EndLaunchWithMessage(exitFailure, MessageWith("Error: could not open `%s'", path));
    }
    LogLine("jvm.cfg %s: reading", path);
    // Every physical line counts, comments included, so that the numbers in
    // the warnings are the file's own line numbers.
    int lineNumber = 0;
    TextBuffer line = {NULL, 0, 0};
    while (ReadTextLine(file, &line)) {
        lineNumber++;
        if (line.text[0] == '#') continue;
        ReadVmRow(line.text, lineNumber, path);
    }
    free(line.text);
    HostCloseTextFile(file);
    if (traceEnabled) PrintTimingLine("%ld micro seconds to parse jvm.cfg\n", start);
    return vmTable.count;
}

int FindVmEntry(const char* text) {
    if (strncmp(text, "-J", 2) == 0) text += 2;
    for (int i = 0; i < vmTable.count; i++) {
        if (strcmp(vmTable.entries[i].name, text) == 0) return i;
    }
    return -1;
}

void ReleaseVmTable(void) {
    for (int i = 0; i < vmTable.count; i++) free(vmTable.entries[i].name);
    free(vmTable.entries);
    vmTable.entries = NULL;
}
