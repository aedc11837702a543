// Loading the VM library and creating the VM.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/host.h"
#include "runtime/libarch.h"
#include "runtime/libimports.h"
#include "services/launchlog.h"
#include "services/report.h"
#include "services/status.h"
#include "vmstart/vmstart.h"

// Loads the C runtime libraries the runtime ships beside its VM types'
// directories, each by its full path, so that the VM library's imports of
// them find these copies, loaded already: neither a machine without the
// Visual C++ runtime nor a copy beside the executable or in the current
// directory decides which C runtime the VM runs on. A library the runtime
// does not ship is skipped; one that does not load is logged, and the VM
// library's own load then tells what that means.
static void LoadRuntimeCLibraries(const char* jreHome) {
    static const char* const names[] = HOST_RUNTIME_C_LIBRARIES;
    for (size_t i = 0; names[i] != NULL; i++) {
        char* path = FormatText("%s" HOST_FILE_SEPARATOR_TEXT HOST_VM_LIBRARY_DIR HOST_FILE_SEPARATOR_TEXT "%s",
                                jreHome, names[i]);
        if (!HostPathExists(path, hostPathAsLoaded)) {
            free(path);
            continue;
        }
        if (HostLoadLibrary(path) != NULL) {
            LogLine("C runtime library %s: loaded", path);
        } else if (LaunchLogOpen()) {
            const char* text = NULL;
            int code = HostLoadError(&text);
            LogLine("C runtime library %s did not load: system error %d: %s", path, code, text);
        }
        free(path);
    }
}

// Whether name is that of an API set (api-ms-win-*, ext-ms-*), which the
// system resolves itself and no directory holds as a file.
static bool IsApiSetName(const char* name) {
    static const char* const prefixes[] = {"api-ms-win-", "ext-ms-"};
    for (size_t p = 0; p < sizeof prefixes / sizeof prefixes[0]; p++) {
        size_t i = 0;
        while (prefixes[p][i] != '\0' && tolower((unsigned char)name[i]) == prefixes[p][i]) i++;
        if (prefixes[p][i] == '\0') return true;
    }
    return false;
}

// Names in the log each library the VM library imports that the system
// found nowhere: neither loaded, nor in the VM library's directory, the
// runtime's library directory or the system's. When every one is found,
// what the system lacked is a library one of them needs in turn (or a
// function of one).
static void LogMissingImports(const char* jreHome, const char* vmLibraryPath, HostImportFailure failure) {
    HostFile* file = HostOpenFile(vmLibraryPath);
    ArgList imports = {NULL, 0, 0};
    bool read = false;
    if (file != NULL) {
        ByteSource source = HostFileSource(file);
        read = ReadLibraryImports(&source, &imports);
        HostCloseFile(file);
    }
    if (!read) {
        LogLine("VM library %s: its import table cannot be read", vmLibraryPath);
        FreeArgList(&imports);
        return;
    }
    char* vmDirectory = PathFolder(vmLibraryPath, HOST_FILE_SEPARATOR_TEXT);
    if (vmDirectory == NULL) vmDirectory = CopyText("");
    char* libraryDirectory = FormatText("%s" HOST_FILE_SEPARATOR_TEXT HOST_VM_LIBRARY_DIR, jreHome);
    int missing = 0;
    for (int i = 0; i < imports.count; i++) {
        const char* name = imports.items[i];
        if (IsApiSetName(name) || HostLibraryAtHand(name)) continue;
        char* beside = FormatText("%s" HOST_FILE_SEPARATOR_TEXT "%s", vmDirectory, name);
        char* inRuntime = FormatText("%s" HOST_FILE_SEPARATOR_TEXT "%s", libraryDirectory, name);
        bool found = HostPathExists(beside, hostPathAsLoaded) || HostPathExists(inRuntime, hostPathAsLoaded);
        free(beside);
        free(inRuntime);
        if (found) continue;
        LogLine("the VM library needs %s, found neither in %s, %s nor the system directory: the runtime is "
                "incomplete, or the Visual C++ runtime is missing",
                name, vmDirectory, libraryDirectory);
        missing++;
    }
    if (missing == 0)
        LogLine("every library the VM library imports is loaded or found (in %s, %s or the system directory): %s",
                vmDirectory, libraryDirectory,
                failure == hostImportMissing ? "a library one of them needs in turn is missing"
                                             : "one of them, or a library one of them needs, lacks a function "
                                               "that is needed");
    free(vmDirectory);
    free(libraryDirectory);
    FreeArgList(&imports);
}

// Says in the log why the library did not load: the system's code and
// text, in plain words when the library is of the other machine, which
// libraries it needs are missing when the system says one is, and that its
// path is long when it is.
static void LogLoadFailure(const char* jreHome, const char* vmLibraryPath) {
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
    } else {
        HostImportFailure failure = HostLoadImportFailure();
        if (failure != hostImportsNotBlamed) LogMissingImports(jreHome, vmLibraryPath, failure);
    }
    size_t length = HostPathLength(vmLibraryPath);
    if (length >= HOST_LONG_PATH)
        LogLine("the VM library's path is long, %lu characters (%d or more): the system may not load a library "
                "from a path that long; install the runtime in a shorter one",
                (unsigned long)length, HOST_LONG_PATH);
}

void* LoadVmLibrary(const char* jreHome, const char* vmLibraryPath) {
    LoadRuntimeCLibraries(jreHome);
    LogLine("loading the VM library %s", vmLibraryPath);
    return HostLoadLibrary(vmLibraryPath);
}

const char* LoadJavaVM(const char* jreHome, const char* vmLibraryPath, VmEntryPoints* entryPoints,
                       char** loadedPath) {
    if (traceEnabled) printf("JVM path is %s\n", vmLibraryPath);
    void* library = LoadVmLibrary(jreHome, vmLibraryPath);
    if (library == NULL) {
        if (LaunchLogOpen()) LogLoadFailure(jreHome, vmLibraryPath);
        return MessageWith("Error loading: %s", vmLibraryPath);
    }
    *loadedPath = HostLoadedLibraryPath(library, vmLibraryPath);
    // Both are required of a VM library, although only the first is called.
    entryPoints->createVm = (CreateJavaVMFunction)HostFindSymbol(library, "JNI_CreateJavaVM");
    entryPoints->getDefaultArgs =
        (GetDefaultJavaVMInitArgsFunction)HostFindSymbol(library, "JNI_GetDefaultJavaVMInitArgs");
    if (entryPoints->createVm == NULL || entryPoints->getDefaultArgs == NULL) {
        LogLine("VM library exports JNI_CreateJavaVM: %s, JNI_GetDefaultJavaVMInitArgs: %s",
                entryPoints->createVm != NULL ? "yes" : "no", entryPoints->getDefaultArgs != NULL ? "yes" : "no");
        return MessageWith("Error: can't find JNI interfaces in: %s", vmLibraryPath);
    }
    LogLine("VM library loaded");
    return NULL;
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
