// The launch sequence: one straight pass through the stages of a launch,
// each run once, in this order. Each stage takes what it reads and gives
// back what it makes; the argument vector is rewritten here, step by step.
#include <stdio.h>
#include <stdlib.h>

#include "appdesc/appdesc.h"
#include "appstart/appstart.h"
#include "classdata/classdata.h"
#include "help/help.h"
#include "launcher/launch.h"
#include "platform/host.h"
#include "runtime/release.h"
#include "runtime/runtime.h"
#include "services/hosttext.h"
#include "services/launchlog.h"
#include "services/report.h"
#include "services/status.h"
#include "vmstart/classpath.h"
#include "vmstart/vmstart.h"

// The launcher's name as invoked: the text after the last file separator
// of argv[0], or all of it. It points into argv[0].
static const char* NameAsInvoked(const char* argv0) {
    return PathName(argv0, HOST_FILE_SEPARATOR_TEXT);
}

// The usage text, shown after the box of an option without its value.
static void ShowUsageAfter(const void* facts) {
    ShowUsage((const LaunchFacts*)facts);
}

// What the rest of the launch needs once the VM option list is made: the
// VM's creation and the application's run, on whichever thread runs them.
struct ApplicationRun {
    const VmEntryPoints* entryPoints;
    VmOptionList* options;
    const LaunchTarget* target;
    ArgVector appArgs;
    const LaunchFacts* facts;
    RunReleases releases;
};

// The VM created, and the application run on it to the end.
[[noreturn]] static void CreateVmAndRun(ApplicationRun* run) {
    JavaVM* vm = NULL;
    JNIEnv* env = NULL;
    int64_t initializeStart = traceEnabled ? ReadTimer() : 0;
    if (!InitializeJVM(&vm, &env, run->entryPoints, run->options))
        EndLaunchWithMessage(exitFailure, "Could not create the Java virtual machine.");
    RunApplication(vm, env, run->target, run->appArgs, run->facts, run->releases, initializeStart);
}

static void RunOnApplicationThread(void* run) {
    CreateVmAndRun((ApplicationRun*)run);
}

// Runs the rest of the launch on a thread of its own, as java runs main,
// so that -Xss gives main's stack its size; the first thread waits.
[[noreturn]] static void RunOnThreadOfItsOwn(ApplicationRun* run) {
    const char* stackOption = NULL;
    size_t stackSize = ApplicationStackSize(run->options, HostDefaultThreadStackSize(), &stackOption);
    LogLine("the application's thread: a stack of %lu bytes, %s%s", (unsigned long)stackSize,
            stackOption != NULL ? "from " : "the default", stackOption != NULL ? stackOption : "");
    const char* error = NULL;
    if (!HostRunOnNewThread(stackSize, RunOnApplicationThread, run, &error))
        EndLaunchWithMessage(exitFailure, MessageWith("Error: could not start the application's thread: %s", error));
    // The thread ends the process; a thread that returned would be lost.
    EndLaunch(exitFailure);
}

int RunLauncher(int argc, char** argv) {
    // A launcher with privileges its invoker lacks reads nothing the
    // invoker gave it, not even the environment: the VM would run the
    // invoker's options with those rights.
    if (HostSecureExecution())
        EndLaunchWithMessage(exitFailure,
                             "Error: this program does not run in the kernel's secure-execution mode (set-user-id, "
                             "set-group-id, file capabilities or a security module's transition)");
    // The class-data cache's builder and its dump are this launcher too, in
    // modes the environment selects.
    int modeStatus = 0;
    if (RunClassDataMode(&modeStatus)) return modeStatus;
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
    if (!ChooseStartMode(executablePath, &jpifRows, jarsPath, args, &mode)) EndLaunch(exitNoApplication);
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
    char* loadedVmLibraryPath = NULL;
    int64_t start = traceEnabled ? ReadTimer() : 0;
    const char* loadFailure = LoadJavaVM(jreHome, vmLibraryPath, &entryPoints, &loadedVmLibraryPath);
    if (loadFailure != NULL) EndLaunchWithMessage(exitNoApplication, loadFailure);
    if (traceEnabled) PrintTimingLine("%ld micro seconds to LoadJavaVM\n", start);

    // The launcher's options: argv[0] gives the launcher's name and leaves
    // the vector; the rest becomes the VM option list, the target and the
    // application's arguments.
    LaunchFacts facts = {NameAsInvoked(args.values[0]), &vmTable, &release, loadedVmLibraryPath};
    args.values++;
    args.count--;
    VmOptionList options = {};
    const char* classPath = getenv("CLASSPATH");
    AddClassPathOption(&options, classPath != NULL ? ClassPathForVm(classPath, &release) : ".");
    LaunchTarget target;
    ArgVector appArgs;
    int status = exitFailure;
    const char* missingValue = NULL;
    if (!ParseLauncherOptions(args, &facts, &options, &target, &appArgs, &status, &missingValue)) {
        // An option without its value: its box, then the usage text.
        if (missingValue != NULL) EndLaunchWithMessageThen(status, missingValue, ShowUsageAfter, &facts);
        EndLaunch(status);
    }
    if (target.jarFile != NULL) AddClassPathOption(&options, target.jarFile);
    if (target.jarFile != NULL && modern) AddManifestOptions(&options, target.jarFile, &release);
    AddCommandProperty(&options, &target, appArgs);
    // A module runs from the module path: without a class path of its own
    // it has an empty one, as with java, not the current directory.
    if (target.module != NULL && classPath == NULL && options.classPathOptions == 1)
        ReplaceFirstClassPathOption(&options, moduleRunClassPathOption);
    // Last of the option list: the class-data archive's options, or the
    // class list of its training.
    if (target.classData != classDataNotAsked && !target.versionOnly) {
        ClassDataLaunch cache = {target.classData, executablePath,       jreHome,
                                 vmLibraryPath,    &release,             &target,
                                 options.commandName, getenv("JPIF_CLASS_DATA_CACHE")};
        UseClassDataCache(&cache, &options);
    }

    // The VM created and the application run: on Java 9 and later on a
    // thread of their own, as java runs them.
    ApplicationRun run = {&entryPoints, &options, &target, appArgs, &facts, {&vmTable, &jpifRows}};
    if (RuntimeAtLeast(&release, "9")) RunOnThreadOfItsOwn(&run);
    CreateVmAndRun(&run);
}
