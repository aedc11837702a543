// Loading the VM library and creating the VM.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "launcher/report.h"
#include "platform/host.h"
#include "vmstart/vmstart.h"

bool LoadJavaVM(const char* vmLibraryPath, VmEntryPoints* entryPoints) {
    if (traceEnabled) printf("JVM path is %s\n", vmLibraryPath);
    void* library = HostLoadLibrary(vmLibraryPath);
    if (library == NULL) {
        ShowErrorWith("Error loading: %s", vmLibraryPath);
        return false;
    }
    // Both are required of a VM library, although only the first is called.
    entryPoints->createVm = (CreateJavaVMFunction)HostFindSymbol(library, "JNI_CreateJavaVM");
    entryPoints->getDefaultArgs =
        (GetDefaultJavaVMInitArgsFunction)HostFindSymbol(library, "JNI_GetDefaultJavaVMInitArgs");
    if (entryPoints->createVm == NULL || entryPoints->getDefaultArgs == NULL) {
        ShowErrorWith("Error: can't find JNI interfaces in: %s", vmLibraryPath);
        return false;
    }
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

bool InitializeJVM(JavaVM** vm, JNIEnv** env, const VmEntryPoints* entryPoints) {
    JavaVMInitArgs args;
    memset(&args, 0, sizeof args);
    args.version = JNI_VERSION_1_2;
    args.nOptions = vmOptionCount;
    args.options = vmOptions;
    // An option the VM does not know must fail the launch, not be dropped.
    args.ignoreUnrecognized = JNI_FALSE;
    if (traceEnabled) TraceInitArgs(&args);
    FlushOutput();
    jint result = entryPoints->createVm(vm, (void**)env, &args);
    free(vmOptions);
    vmOptions = NULL;
    vmOptionCount = 0;
    vmOptionCapacity = 0;
    return result == JNI_OK;
}
