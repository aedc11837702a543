// Start modes: a jpif file's rows or a jar appended to the executable turn
// into an ordinary command line, and the runtime selector is set.
#include <string.h>

#include "appdesc/appdesc.h"
#include "launcher/launch.h"
#include "launcher/report.h"
#include "platform/host.h"

const char* jreSelector;

static const char* const jarsPathPlaceholder = "$JARS_PATH$";

bool HasAppendedArchive(void) {
    // A file that cannot be measured counts as having a jar appended, like
    // any size other than the plain one.
    return HostFileSize32(LauncherExecutablePath()) != plainLauncherSize;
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
    if (rowCount != 0) {
        RewriteForJpif(rowCount, argc, argv);
        return true;
    }
    if (HasAppendedArchive()) {
        RewriteForEmbeddedJar(argc, argv);
        return true;
    }
    return false;
}
