// Start modes: a jpif file's rows or a jar appended to the executable turn
// into an ordinary command line, and the runtime selector is set.
#include <string.h>

#include "appdesc/appdesc.h"
#include "appdesc/plainrecord.h"
#include "appdesc/signature.h"
#include "launcher/launch.h"
#include "launcher/launchlog.h"
#include "launcher/report.h"
#include "platform/host.h"

const char* jreSelector;

static const char* const jarsPathPlaceholder = "$JARS_PATH$";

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

// The certificate table's reader reads the launcher's own file.
static size_t ReadLauncherFile(void* file, uint64_t offset, void* buffer, size_t size) {
    return HostReadFileAt((HostFile*)file, offset, buffer, size);
}

// The size of the file at path, of size bytes, without the certificate
// table a code-signing tool appended to it; false when it has none that
// counts.
static bool SizeWithoutCertificateTable(const char* path, uint32_t size, uint64_t* unsignedSize) {
    if (!HOST_SIGNED_EXECUTABLES) return false;
    HostFile* file = HostOpenFile(path);
    if (file == NULL) return false;
    bool table = UnsignedImageSize(ReadLauncherFile, file, size, unsignedSize);
    HostCloseFile(file);
    return table;
}

bool HasAppendedArchive(void) {
    // A file that cannot be measured counts as having a jar appended, like
    // any size other than the plain one.
    const char* path = LauncherExecutablePath();
    uint32_t plainSize = PlainSize();
    uint32_t size = HostFileSize32(path);
    if (size == plainSize) return false;
    // A code-signing tool appends a certificate table: a signed plain
    // launcher is of the plain size without it. Anything else, a damaged
    // table included, counts as an appended jar.
    uint64_t unsignedSize = 0;
    return !(SizeWithoutCertificateTable(path, size, &unsignedSize) && unsignedSize == plainSize);
}

static void LogExecutableSize(void) {
    const char* path = LauncherExecutablePath();
    uint32_t size = HostFileSize32(path);
    uint32_t plainSize = PlainSize();
    LogLine("plain size %lu (%s)", (unsigned long)plainSize,
            plainSize != plainLauncherSize ? "recorded in the executable" : "of the build");
    if (size == 0xFFFFFFFFu) {
        LogLine("executable size unknown: it counts as not the plain size");
        return;
    }
    LogLine("executable size %lu", (unsigned long)size);
    uint64_t unsignedSize = 0;
    if (SizeWithoutCertificateTable(path, size, &unsignedSize))
        LogLine("certificate table of %lu bytes: %lu bytes without it", (unsigned long)(size - unsignedSize),
                (unsigned long)unsignedSize);
}

// Row 1 selects the runtime; rows 2 to n stand before the user's arguments,
// each "$JARS_PATH$" replaced by the jars path.
static void RewriteForJpif(int rowCount, int* argc, char*** argv) {
    int count = rowCount + *argc - 1;
    char** rebuilt = (char**)AllocOrExit(sizeof(char*) * (size_t)(count + 1));
    jreSelector = jpifRows[0];
    rebuilt[0] = (*argv)[0];
    for (int k = 1; k < rowCount; k++)
        rebuilt[k] = strcmp(jpifRows[k], jarsPathPlaceholder) == 0 ? jarsPath : jpifRows[k];
    for (int i = 1; i < *argc; i++) rebuilt[rowCount + i - 1] = (*argv)[i];
    rebuilt[count] = NULL;
    *argc = count;
    *argv = rebuilt;
}

// The launcher runs its own file as the jar. The jar is named by the full
// path the host reports, since argv[0] typed at a prompt may name no file.
static void RewriteForEmbeddedJar(int* argc, char*** argv) {
    int count = *argc + 2;
    char** rebuilt = (char**)AllocOrExit(sizeof(char*) * (size_t)(count + 1));
    jreSelector = "1.4.2";
    rebuilt[0] = (*argv)[0];
    rebuilt[1] = (char*)"-jar";
    rebuilt[2] = (char*)LauncherExecutablePath();
    for (int i = 1; i < *argc; i++) rebuilt[i + 2] = (*argv)[i];
    rebuilt[count] = NULL;
    *argc = count;
    *argv = rebuilt;
}

bool ChooseStartMode(int rowCount, int* argc, char*** argv) {
    if (LaunchLogOpen()) LogExecutableSize();
    if (rowCount != 0) {
        LogLine("mode: jpif, from the jpif file's %d rows", rowCount);
        RewriteForJpif(rowCount, argc, argv);
        return true;
    }
    if (HasAppendedArchive()) {
        LogLine("mode: embedded jar, since the executable is not of its plain size");
        RewriteForEmbeddedJar(argc, argv);
        return true;
    }
    LogLine("mode: none, since no jpif file gave rows and the executable is of its plain size");
    return false;
}
