// Start modes: a jpif file's rows or a jar appended to the executable turn
// into an ordinary command line, and the runtime selector is set.
#include <inttypes.h>
#include <stdlib.h>
#include <string.h>

#include "appdesc/appdesc.h"
#include "appdesc/launchrecord.h"
#include "appdesc/plainrecord.h"
#include "base/signature.h"
#include "platform/host.h"
#include "services/launchlog.h"
#include "services/report.h"
#include "services/status.h"

static const char* const jarsPathPlaceholder = "$JARS_PATH$";

static const char* const pathOutsideCodePage =
    "Error: the path of this program holds characters that the system code page cannot write: %s. Move it to "
    "another folder, or make it with launcher-pack --utf8.";

void CheckExecutablePathCodePage(const char* executablePath) {
    char* utf8Path = NULL;
    if (HostExecutablePathInCodePage(&utf8Path)) return;
    LogLine("the executable's path holds characters that code page %u cannot write: %s", HostCodePage(), utf8Path);
    // The log's outcome names the path as it is; the box, shown in the code
    // page, the path as the code page writes it. A launch logs one outcome,
    // the first, so the one logged here stands.
    LogOutcome(exitNoApplication, MessageWith(pathOutsideCodePage, utf8Path));
    EndLaunchWithMessage(exitNoApplication, MessageWith(pathOutsideCodePage, executablePath));
}

// The plain size recorded in the executable itself (by the build, or by the
// pack command for the executable it wrote); without a readable record,
// the size compiled in.
static uint32_t PlainSize(void) {
    size_t length = 0;
    const void* record = HostOwnRecord(PLAIN_SIZE_RECORD_NAME, &length);
    uint32_t size = 0;
    if (record != NULL && ReadPlainSizeRecord((const uint8_t*)record, length, &size)) return size;
    return plainLauncherSize;
}

// The size of the executable's file, of size bytes, without the
// certificate table a code-signing tool appended to it; false when it has
// none that counts.
static bool SizeWithoutCertificateTable(uint64_t size, uint64_t* unsignedSize) {
    if (!HOST_SIGNED_EXECUTABLES) return false;
    HostFile* file = HostOwnExecutable();
    if (file == NULL) return false;
    ByteSource source = HostFileSource(file);
    return UnsignedImageSize(&source, size, unsignedSize);
}

bool HasAppendedArchive(void) {
    // A file that cannot be measured counts as having a jar appended, like
    // any size other than the plain one.
    uint32_t plainSize = PlainSize();
    uint64_t size = 0;
    if (!HostOwnExecutableSize(&size)) return true;
    if (size == plainSize) return false;
    // A code-signing tool appends a certificate table: a signed plain
    // launcher is of the plain size without it. Anything else, a damaged
    // table included, counts as an appended jar.
    uint64_t unsignedSize = 0;
    return !(SizeWithoutCertificateTable(size, &unsignedSize) && unsignedSize == plainSize);
}

static void LogExecutableSize(void) {
    uint32_t plainSize = PlainSize();
    LogLine("plain size %lu (%s)", (unsigned long)plainSize,
            plainSize != plainLauncherSize ? "recorded in the executable" : "of the build");
    uint64_t size = 0;
    if (!HostOwnExecutableSize(&size)) {
        LogLine("executable size unknown: it counts as not the plain size");
        return;
    }
    LogLine("executable size %" PRIu64, size);
    uint64_t unsignedSize = 0;
    if (SizeWithoutCertificateTable(size, &unsignedSize))
        LogLine("certificate table of %" PRIu64 " bytes: %" PRIu64 " bytes without it", size - unsignedSize,
                unsignedSize);
}

// Row 1 selects the runtime; rows 2 to n stand before the user's arguments,
// each "$JARS_PATH$" replaced by the jars path.
static ArgVector RewriteForJpif(const JpifRows* rows, const char* jarsPath, ArgVector args) {
    int count = rows->count + args.count - 1;
    char** rebuilt = (char**)AllocOrExit(sizeof(char*) * (size_t)(count + 1));
    rebuilt[0] = args.values[0];
    for (int k = 1; k < rows->count; k++)
        rebuilt[k] = strcmp(rows->rows[k], jarsPathPlaceholder) == 0 ? (char*)jarsPath : rows->rows[k];
    for (int i = 1; i < args.count; i++) rebuilt[rows->count + i - 1] = args.values[i];
    rebuilt[count] = NULL;
    ArgVector vector = {count, rebuilt};
    return vector;
}

// The launch record the pack command wrote into the executable, read into
// *record; false when there is none that reads whole (a damaged one is
// named in the log).
static bool ReadOwnLaunchRecord(LaunchRecord* record) {
    size_t length = 0;
    const void* bytes = HostOwnRecord(LAUNCH_RECORD_NAME, &length);
    if (bytes == NULL) return false;
    if (!ReadLaunchRecord((const uint8_t*)bytes, length, record)) {
        LogLine("launch record: damaged (%lu bytes): it counts as none", (unsigned long)length);
        return false;
    }
    if (record->runtimeVersion != NULL)
        LogLine("launch record: runtime %s+, %d VM options", record->runtimeVersion, record->options.count);
    else if (record->runtimePath != NULL)
        LogLine("launch record: runtime %s, %d VM options", record->runtimePath, record->options.count);
    else
        LogLine("launch record: no runtime, %d VM options", record->options.count);
    if (LaunchLogOpen())
        for (int i = 0; i < record->options.count; i++)
            LogLine("launch record option %d: %s", i + 1, MaskedOption(record->options.items[i]));
    if (record->classDataCache) LogLine("launch record: the launch keeps a class-data archive");
    return true;
}

// The launcher runs its own file as the jar, the launch record's options
// before it. The jar is named by the full path the host reports, since
// argv[0] typed at a prompt may name no file; when an update has put
// another file at that path while the launch began, by the path that still
// names the running image, so that the launch runs the version it started
// as, whole. A record that keeps a class-data archive adds the cache's
// launcher option after its VM options.
static ArgVector RewriteForEmbeddedJar(const char* jarPath, const LaunchRecord* record, ArgVector args) {
    const ArgList* options = &record->options;
    int count = args.count + 2 + options->count + (record->classDataCache ? 1 : 0);
    char** rebuilt = (char**)AllocOrExit(sizeof(char*) * (size_t)(count + 1));
    int k = 0;
    rebuilt[k++] = args.values[0];
    for (int i = 0; i < options->count; i++) rebuilt[k++] = options->items[i];
    if (record->classDataCache) rebuilt[k++] = (char*)"--class-data-cache";
    rebuilt[k++] = (char*)"-jar";
    rebuilt[k++] = (char*)jarPath;
    for (int i = 1; i < args.count; i++) rebuilt[k++] = args.values[i];
    rebuilt[count] = NULL;
    ArgVector vector = {count, rebuilt};
    return vector;
}

// The runtime the launch record names: "N+" as a least version, a path as
// a runtime home (relative to the executable's directory unless full).
static RuntimeSelector RecordedSelector(const char* executablePath, const LaunchRecord* record) {
    RuntimeSelector selector = {NULL, selectorAsWritten};
    if (record->runtimeVersion != NULL) {
        selector.text = FormatText("%s+", record->runtimeVersion);
        selector.kind = selectorLeastVersion;
    } else if (HostIsFullPath(record->runtimePath)) {
        selector.text = record->runtimePath;
        selector.kind = selectorPath;
    } else {
        char* directory = JarsDirectory(executablePath);
        selector.text = FormatText("%s" HOST_FILE_SEPARATOR_TEXT "%s", directory, record->runtimePath);
        selector.kind = selectorPath;
        free(directory);
    }
    return selector;
}

bool ChooseStartMode(const char* executablePath, const JpifRows* rows, const char* jarsPath, ArgVector args,
                     StartMode* mode) {
    if (LaunchLogOpen()) LogExecutableSize();
    memset(mode, 0, sizeof *mode);
    if (rows->count != 0) {
        LogLine("mode: jpif, from the jpif file's %d rows", rows->count);
        mode->args = RewriteForJpif(rows, jarsPath, args);
        mode->selector.text = rows->rows[0];
        mode->selector.kind = selectorAsWritten;
        return true;
    }
    if (HasAppendedArchive()) {
        LogLine("mode: embedded jar, since the executable is not of its plain size");
        const char* imagePath = HostRunningImagePath(executablePath);
        if (imagePath != NULL)
            LogLine("the executable at %s is no longer the running image: the VM reads the jar from %s", executablePath,
                    imagePath);
        mode->jarPath = imagePath != NULL ? imagePath : executablePath;
        // The record the launch takes its options and its runtime from.
        const LaunchRecord* record = &mode->record;
        bool recorded = ReadOwnLaunchRecord(&mode->record);
        mode->args = RewriteForEmbeddedJar(mode->jarPath, record, args);
        if (recorded && (record->runtimeVersion != NULL || record->runtimePath != NULL)) {
            mode->selector = RecordedSelector(executablePath, record);
        } else {
            mode->selector.text = "1.4.2";
            mode->selector.kind = selectorAsWritten;
            mode->versionFromJar = true;
        }
        return true;
    }
    LogLine("mode: none, since no jpif file gave rows and the executable is of its plain size");
    return false;
}
