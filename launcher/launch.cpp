// The launch sequence: one straight pass through the stages of a launch,
// each run once, in this order.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "appdesc/appdesc.h"
#include "appstart/appstart.h"
#include "launcher/launch.h"
#include "launcher/launchlog.h"
#include "launcher/report.h"
#include "platform/host.h"
#include "runtime/release.h"
#include "runtime/runtime.h"
#include "vmstart/modernargs.h"
#include "vmstart/vmstart.h"

const char* launcherName;
int exitStatus;
const char* pendingMessage = "Fatal exception occurred.  Program will exit.";

const char* LauncherExecutablePath(void) {
    static char* path;
    if (path == NULL) path = QueryHostText(HostExecutablePath);
    return path;
}

// The text after the last file separator of argv[0], or all of it.
static const char* NameAsInvoked(const char* argv0) {
    const char* separator = strrchr(argv0, HOST_FILE_SEPARATOR);
    return separator != NULL ? separator + 1 : argv0;
}

int RunLauncher(int argc, char** argv) {
    if (getenv("_JAVA_LAUNCHER_DEBUG") != NULL) {
        traceEnabled = true;
        printf("----_JAVA_LAUNCHER_DEBUG----\n");
    }
    OpenLaunchLog();
    LogLine("launcher %s", LauncherExecutablePath());
    LogLine("command line: %d arguments after the program's name", argc - 1);
    BuildJarsPath(LauncherExecutablePath());
    int rowCount = ReadJpifFile();
    if (!ChooseStartMode(rowCount, &argc, &argv)) {
        LogOutcome(exitNoApplication, NULL);
        return exitNoApplication;
    }

    char* jreHome = NULL;
    char* vmLibraryPath = NULL;
    PrepareRuntime(&argc, &argv, &jreHome, &vmLibraryPath);

    VmEntryPoints entryPoints = {NULL, NULL};
    int64_t start = traceEnabled ? ReadTimer() : 0;
    if (!LoadJavaVM(vmLibraryPath, &entryPoints)) EndLaunch(exitNoApplication);
    if (traceEnabled) PrintTimingLine("%ld micro seconds to LoadJavaVM\n", start);

    launcherName = NameAsInvoked(argv[0]);
    argv++;
    argc--;

    const char* classPath = getenv("CLASSPATH");
    AddClassPathOption(classPath != NULL ? classPath : ".");

    char* jarFile = NULL;
    char* className = NULL;
    if (!ParseLauncherOptions(&argc, &argv, &jarFile, &className, &exitStatus)) EndLaunch(exitStatus);
    if (jarFile != NULL) AddClassPathOption(jarFile);
    if (jarFile != NULL && IsModernRuntime()) AddManifestOptions(jarFile);
    AddCommandProperty(className, jarFile, argc, argv);

    JavaVM* vm = NULL;
    JNIEnv* env = NULL;
    int64_t initializeStart = traceEnabled ? ReadTimer() : 0;
    if (!InitializeJVM(&vm, &env, &entryPoints)) {
        EndLaunchWithMessage(exitFailure, "Could not create the Java virtual machine.");
    }
    RunApplication(vm, env, jarFile, className, argc, argv, initializeStart);
    return exitStatus;  // not reached: the application run ends the process
}
