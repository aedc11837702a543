// The launch sequence: one straight pass through the stages of a launch,
// each run once, in this order. Each stage takes what it reads and gives
// back what it makes; the argument vector is rewritten here, step by step.
#include <stdio.h>
#include <stdlib.h>

#include "appdesc/appdesc.h"
#include "appstart/appstart.h"
#include "help/help.h"
#include "launcher/launch.h"
#include "platform/host.h"
#include "runtime/release.h"
#include "runtime/runtime.h"
#include "services/launchlog.h"
#include "services/report.h"
#include "services/status.h"
#include "vmstart/vmstart.h"

// The launcher's name as invoked: the text after the last file separator
// of argv[0], or all of it. It points into argv[0].
static const char* NameAsInvoked(const char* argv0) {
    const char* separator = LastOf(argv0, HOST_FILE_SEPARATOR_TEXT);
    return separator != NULL ? separator + 1 : argv0;
}

int RunLauncher(int argc, char** argv) {
    // A launcher with privileges its invoker lacks reads nothing the
    // invoker gave it, not even the environment: the VM would run the
    // invoker's options with those rights.
    if (HostSecureExecution())
        EndLaunchWithMessage(exitFailure,
                             "Error: this program does not run in the kernel's secure-execution mode (set-user-id, "
                             "set-group-id, file capabilities or a security module's transition)");
    if (getenv("_JAVA_LAUNCHER_DEBUG") != NULL) {
        traceEnabled = true;
        printf("----_JAVA_LAUNCHER_DEBUG----\n");
    }
    // The executable's path, asked of the host once for the whole launch.
    const char* executablePath = QueryHostText(HostExecutablePath);
    OpenLaunchLog();
    LogLine("launcher %s", executablePath);
    LogLine("command line: %d arguments after the program's name", argc - 1);
    ArgVector args = {argc, argv};

    // The application's description: a path every stage can use, the jars
    // path, the jpif rows, the start mode with its rebuilt vector and
    // runtime selector.
    CheckExecutablePathCodePage(executablePath);
    char* jarsPath = BuildJarsPath(executablePath);
    JpifRows jpifRows;
    ReadJpifFile(executablePath, &jpifRows);
    StartMode mode;
    if (!ChooseStartMode(executablePath, &jpifRows, jarsPath, args, &mode)) {
        LogOutcome(exitNoApplication, NULL);
        return exitNoApplication;
    }
    args = mode.args;

    // The runtime: its home, its release file, its VM table.
    char* jreHome = NULL;
    RuntimeSelector selector = mode.selector;
    TextBuffer searchMessages = {NULL, 0, 0};
    bool found = LocateJre(executablePath, &selector, &jreHome, &searchMessages);
    // An appended jar of today's Java finds a runtime of its own version.
    if (!found && mode.versionFromJar) found = LocateJreForJar(mode.jarPath, &jreHome, &searchMessages, &selector);
    if (!found) {
        if (searchMessages.text != NULL) fputs(searchMessages.text, stderr);
        EndLaunchWithMessage(exitNoRuntime, NoRuntimeMessage(&selector));
    }
    RuntimeRelease release = ReadRuntimeRelease(jreHome);
    bool modern = IsModernRuntime(&release);
    VmTable vmTable = {NULL, 0, 0};
    if (LoadVmConfig(jreHome, &vmTable) < 1)
        EndLaunchWithMessage(exitFailure, "Error: no known VMs. (check for corrupt jvm.cfg file)");

    // The VM: options from JDK_JAVA_OPTIONS and argument files choose it
    // like typed ones; the VM-selecting options leave the vector.
    if (modern) args = ExpandModernArguments(args, getenv("JDK_JAVA_OPTIONS"));
    VmSelection selection = SelectVmType(&vmTable, args, getenv("JDK_ALTERNATE_VM"), modern);
    args = selection.args;
    char* vmLibraryPath = NULL;
    if (!MakeJvmLibraryPath(jreHome, selection.vmType, &vmLibraryPath))
        EndLaunchWithMessage(exitNoVmLibrary,
                             FormatText("Error: no `%s' JVM at `%s'.", selection.vmType, vmLibraryPath));
    VmEntryPoints entryPoints = {NULL, NULL};
    int64_t start = traceEnabled ? ReadTimer() : 0;
    if (!LoadJavaVM(jreHome, vmLibraryPath, &entryPoints)) EndLaunch(exitNoApplication);
    if (traceEnabled) PrintTimingLine("%ld micro seconds to LoadJavaVM\n", start);

    // The launcher's options: argv[0] gives the launcher's name and leaves
    // the vector; the rest becomes the VM option list, the target and the
    // application's arguments.
    LaunchFacts facts = {NameAsInvoked(args.values[0]), &vmTable, &release};
    args.values++;
    args.count--;
    VmOptionList options = {};
    const char* classPath = getenv("CLASSPATH");
    AddClassPathOption(&options, classPath != NULL ? classPath : ".");
    LaunchTarget target;
    ArgVector appArgs;
    int status = exitFailure;
    if (!ParseLauncherOptions(args, &facts, &options, &target, &appArgs, &status)) EndLaunch(status);
    if (target.jarFile != NULL) AddClassPathOption(&options, target.jarFile);
    if (target.jarFile != NULL && modern) AddManifestOptions(&options, target.jarFile, &release);
    AddCommandProperty(&options, &target, appArgs);

    // The VM created, and the application run on it to the end.
    JavaVM* vm = NULL;
    JNIEnv* env = NULL;
    int64_t initializeStart = traceEnabled ? ReadTimer() : 0;
    if (!InitializeJVM(&vm, &env, &entryPoints, &options))
        EndLaunchWithMessage(exitFailure, "Could not create the Java virtual machine.");
    RunReleases releases = {&vmTable, &jpifRows};
    RunApplication(vm, env, &target, appArgs, &facts, releases, initializeStart);
}
