// Loading the VM library and creating the VM.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/host.h"
#include "runtime/libarch.h"
#include "services/launchlog.h"
#include "services/report.h"
#include "services/status.h"
#include "vmstart/vmstart.h"

// Says in the log why the library did not load: the system's code and
// text, and in plain words when the library is of the other machine.
static void LogLoadFailure(const char* vmLibraryPath) {
    const char* text = NULL;
    int code = HostLoadError(&text);
    if (code != 0)
        LogLine("VM library did not load: system error %d: %s", code, text);
    else
        LogLine("VM library did not load: %s", text);  // the loader's own words, without a code
    const char* machine = FileLibraryMachine(vmLibraryPath);
    if (machine == NULL) {
        LogLine("VM library %s is no library this launcher can read", vmLibraryPath);
    } else if (strcmp(machine, HOST_ARCH_NAME) != 0) {
        const char* width = strcmp(machine, ARCH_AMD64) == 0 ? "a 64-bit" : strcmp(machine, ARCH_X86) == 0
                                                                              ? "a 32-bit"
                                                                              : "another machine's";
        LogLine("%s VM library cannot be loaded by this %d-bit launcher: use %s", width, HOST_ARCH_BITS,
                HOST_OTHER_ARCH_LAUNCHER);
    }
}

bool LoadJavaVM(const char* vmLibraryPath, VmEntryPoints* entryPoints) {
    if (traceEnabled) printf("JVM path is %s\n", vmLibraryPath);
    LogLine("loading the VM library %s", vmLibraryPath);
    void* library = HostLoadLibrary(vmLibraryPath);
    if (library == NULL) {
        if (LaunchLogOpen()) LogLoadFailure(vmLibraryPath);
        char* message = MessageWith("Error loading: %s", vmLibraryPath);
        LogOutcome(exitNoApplication, message);
        ShowError(message);
        return false;
    }
    // Both are required of a VM library, although only the first is called.
    entryPoints->createVm = (CreateJavaVMFunction)HostFindSymbol(library, "JNI_CreateJavaVM");
    entryPoints->getDefaultArgs =
        (GetDefaultJavaVMInitArgsFunction)HostFindSymbol(library, "JNI_GetDefaultJavaVMInitArgs");
    if (entryPoints->createVm == NULL || entryPoints->getDefaultArgs == NULL) {
        LogLine("VM library exports JNI_CreateJavaVM: %s, JNI_GetDefaultJavaVMInitArgs: %s",
                entryPoints->createVm != NULL ? "yes" : "no", entryPoints->getDefaultArgs != NULL ? "yes" : "no");
        char* message = MessageWith("Error: can't find JNI interfaces in: %s", vmLibraryPath);
        LogOutcome(exitNoApplication, message);
        ShowError(message);
        return false;
    }
    LogLine("VM library loaded");
    return true;
}

static void TraceInitArgs(const JavaVMInitArgs* args) {
    printf("JavaVM args:\n    ");
    printf("version 0x%08lx, ", (unsigned long)args->version);
    printf("ignoreUnrecognized is %s, ", args->ignoreUnrecognized ? "JNI_TRUE" : "JNI_FALSE");
    printf("nOptions is %ld\n", (long)args->nOptions);
    for (int i = 0; i < args->nOptions; i++)
        printf("    option[%2d] = '%s'\n", i, args->options[i].optionString);
}

// The options the VM is created with; secrets masked, and the application's
// arguments in the command property counted, not written.
static void LogVmOptions(const JavaVMInitArgs* args, const VmOptionList* list) {
    for (int i = 0; i < args->nOptions; i++) {
        const char* option = args->options[i].optionString;
        if (strncmp(option, commandPropertyPrefix, strlen(commandPropertyPrefix)) == 0)
            LogLine("VM option %d: %s%s (and %d application arguments)", i, commandPropertyPrefix,
                    list->commandName, list->commandArguments);
        else
            LogLine("VM option %d: %s", i, MaskedOption(option));
    }
    LogLine("creating the VM with %d options", args->nOptions);
}

bool InitializeJVM(JavaVM** vm, JNIEnv** env, const VmEntryPoints* entryPoints, VmOptionList* list) {
    JavaVMInitArgs args;
    memset(&args, 0, sizeof args);
    args.version = JNI_VERSION_1_2;
    args.nOptions = list->count;
    args.options = list->options;
    // An option the VM does not know must fail the launch, not be dropped.
    args.ignoreUnrecognized = JNI_FALSE;
    if (traceEnabled) TraceInitArgs(&args);
    if (LaunchLogOpen()) LogVmOptions(&args, list);
    FlushOutput();
    jint result = entryPoints->createVm(vm, (void**)env, &args);
    LogLine("JNI_CreateJavaVM returned %ld", (long)result);
    free(list->options);
    list->options = NULL;
    list->count = 0;
    list->capacity = 0;
    return result == JNI_OK;
}
