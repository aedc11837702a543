// Choosing the VM: the VM-selecting options, JDK_ALTERNATE_VM or the
// table's default, aliases followed; then the VM library's path.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "appdesc/appdesc.h"
#include "launcher/launch.h"
#include "launcher/launchlog.h"
#include "launcher/report.h"
#include "platform/host.h"
#include "runtime/release.h"
#include "vmstart/modernargs.h"
#include "vmstart/modernoptions.h"
#include "runtime/runtime.h"

static bool IsClassPathOption(const char* text) {
    return strcmp(text, "-classpath") == 0 || strcmp(text, "-cp") == 0;
}

// The rest of a "-XXaltjvm=" or "-J-XXaltjvm=" text, or NULL.
static const char* AlternateVmType(const char* text) {
    if (strncmp(text, "-XXaltjvm=", 10) == 0) return text + 10;
    if (strncmp(text, "-J-XXaltjvm=", 12) == 0) return text + 12;
    return NULL;
}

// Follows aliases to the entry they end at. A chain that comes back to an
// entry it has already passed can never end; it is reported with the alias
// that led back.
static int ResolveAliases(int selected) {
    bool* visited = (bool*)AllocOrExit(sizeof(bool) * (size_t)vmTable.count);
    memset(visited, 0, sizeof(bool) * (size_t)vmTable.count);
    while (vmTable.entries[selected].kind == ALIASED_TO) {
        visited[selected] = true;
        const char* alias = vmTable.entries[selected].alias;
        int next = FindVmEntry(alias);
        if (next < 0 || visited[next]) {
            EndLaunchWithMessage(exitFailure, MessageWith("Error: Unable to resolve VM alias %s", alias));
        }
        selected = next;
    }
    free(visited);
    return selected;
}

// Logs the VM type chosen and why.
static const char* Chosen(const char* vmType, const char* why, const char* what) {
    LogLine("VM type %s: %s%s", vmType, why, what);
    return vmType;
}

const char* SelectVmType(int* argc, char*** argv) {
    const char* vmType = getenv("JDK_ALTERNATE_VM");
    const char* selectedBy = vmType != NULL ? "JDK_ALTERNATE_VM" : NULL;
    int selected = -1;
    int oldCount = *argc;
    char** old = *argv;
    char** vector = (char**)AllocOrExit(sizeof(char*) * (size_t)(oldCount + 1));
    int count = 0;
    vector[count++] = old[0];
    bool modern = IsModernRuntime();
    const char* joined;
    for (int i = 1; i < oldCount; i++) {
        const char* text = old[i];
        const char* alternate;
        int found;
        if (IsClassPathOption(text) || (modern && SeparateValueOption(text) != NULL)) {
            // An option's value is never taken for a VM name.
            vector[count++] = old[i];
            if (i + 1 < oldCount) vector[count++] = old[++i];
        } else if (modern && (IsModuleOption(text) || IsJoinedModuleOption(text, &joined))) {
            // The module to run: everything from here on is the application's.
            while (i < oldCount) vector[count++] = old[i++];
        } else if (text[0] != '-') {
            // The class or jar: everything from here on is the application's.
            while (i < oldCount) vector[count++] = old[i++];
        } else if ((found = FindVmEntry(text)) >= 0) {
            selected = found;
            vmType = VmTypeOf(&vmTable.entries[found]);
            selectedBy = text;
        } else if ((alternate = AlternateVmType(text)) != NULL) {
            selected = -1;
            vmType = alternate;
            selectedBy = text;
        } else {
            vector[count++] = old[i];
        }
    }
    vector[count] = NULL;
    *argc = count;
    *argv = vector;

    const char* defaultType = VmTypeOf(&vmTable.entries[0]);
    if (vmType == NULL) return Chosen(defaultType, "the default, the first entry of jvm.cfg", "");
    if (selected < 0) return Chosen(vmType, "named by ", selectedBy);
    selected = ResolveAliases(selected);
    const VmEntry* entry = &vmTable.entries[selected];
    vmType = VmTypeOf(entry);
    if (entry->kind == WARN) {
        fprintf(stderr, "Warning: %s VM not supported; %s VM will be used\n", vmType, defaultType);
        LogLine("VM type %s asked for by %s is WARN in jvm.cfg", vmType, selectedBy);
        return Chosen(defaultType, "the default, in place of ", vmType);
    }
    if (entry->kind == ERROR) {
        EndLaunchWithMessage(exitFailure, MessageWith("Error: %s VM not supported", vmType));
    }
    // The runtime marks this VM type as one it does not ship.
    if (entry->kind == IGNORE) {
        LogLine("VM type %s asked for by %s is IGNORE in jvm.cfg", vmType, selectedBy);
        return Chosen(defaultType, "the default, in place of ", vmType);
    }
    return Chosen(vmType, "selected by ", selectedBy);
}

bool MakeJvmLibraryPath(const char* jreHome, const char* vmType, char** path) {
    if (strchr(vmType, '/') != NULL || strchr(vmType, '\\') != NULL)
        *path = FormatText("%s" HOST_FILE_SEPARATOR_TEXT HOST_VM_LIBRARY_NAME, vmType);
    else
        *path = FormatText("%s" HOST_FILE_SEPARATOR_TEXT HOST_VM_LIBRARY_DIR
                           HOST_FILE_SEPARATOR_TEXT "%s" HOST_FILE_SEPARATOR_TEXT
                           HOST_VM_LIBRARY_NAME,
                           jreHome, vmType);
    bool exists = HostPathExists(*path);
    LogLine("VM library %s: %s", *path, exists ? "exists" : "missing");
    return exists;
}

void PrepareRuntime(int* argc, char*** argv, char** jreHome, char** vmLibraryPath) {
    if (!LocateJre(jreHome)) {
        if (jreSelector != NULL && IsMinimumVersionSelector(jreSelector)) {
            char* minimum = CopyTextPart(jreSelector, strlen(jreSelector) - 1);
            EndLaunchWithMessage(exitNoRuntime, MessageWith("Error: could not find a Java runtime of version %s or later.",
                                                minimum));
        }
        EndLaunchWithMessage(exitNoRuntime, "Error: could not find Java 2 Runtime Environment.");
    }
    ReadRuntimeRelease(*jreHome);
    if (LoadVmConfig(*jreHome) < 1) {
        EndLaunchWithMessage(exitFailure, "Error: no known VMs. (check for corrupt jvm.cfg file)");
    }
    // Options from JDK_JAVA_OPTIONS and argument files choose the VM like
    // typed ones.
    if (IsModernRuntime()) ExpandModernArguments(argc, argv);
    const char* vmType = SelectVmType(argc, argv);
    if (!MakeJvmLibraryPath(*jreHome, vmType, vmLibraryPath)) {
        EndLaunchWithMessage(exitNoVmLibrary, FormatText("Error: no `%s' JVM at `%s'.", vmType, *vmLibraryPath));
    }
}
