// Choosing the VM: the VM-selecting options, JDK_ALTERNATE_VM or the
// table's default, aliases followed; then the VM library's path.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/host.h"
#include "services/launchlog.h"
#include "services/report.h"
#include "services/status.h"
#include "vmstart/argwalk.h"
#include "vmstart/vmstart.h"

// Follows aliases to the entry they end at. A chain that comes back to an
// entry it has already passed can never end; it is reported with the alias
// that led back.
static int ResolveAliases(const VmTable* table, int selected) {
    bool* visited = (bool*)AllocOrExit(sizeof(bool) * (size_t)table->count);
    memset(visited, 0, sizeof(bool) * (size_t)table->count);
    while (table->entries[selected].kind == ALIASED_TO) {
        visited[selected] = true;
        const char* alias = table->entries[selected].alias;
        int next = FindVmEntry(table, alias);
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

VmSelection SelectVmType(const VmTable* table, ArgVector args, const char* alternateVm, bool modern) {
    const char* vmType = alternateVm;
    const char* selectedBy = vmType != NULL ? "JDK_ALTERNATE_VM" : NULL;
    int selected = -1;
    char** vector = (char**)AllocOrExit(sizeof(char*) * (size_t)(args.count + 1));
    int count = 0;
    vector[count++] = args.values[0];
    ArgWalk walk = StartArgumentWalk(WalkRules{modern, false});
    for (int i = 1; i < args.count; i++) {
        char* text = args.values[i];
        ScannedArgument scanned;
        int found;
        // Neither an option's value nor the class, the jar or the module to
        // run, nor what follows them, is taken for a VM's name.
        if (WalkArgument(&walk, text, &scanned) != placeOption || scanned.kind == argumentValue ||
            scanned.kind == argumentModule || scanned.kind == argumentJoinedModule) {
            vector[count++] = text;
        } else if ((found = FindVmEntry(table, text)) >= 0) {
            selected = found;
            vmType = VmTypeOf(&table->entries[found]);
            selectedBy = text;
        } else if (scanned.kind == argumentAlternateVm) {
            selected = -1;
            vmType = scanned.value;
            selectedBy = text;
        } else {
            vector[count++] = text;
        }
    }
    vector[count] = NULL;
    VmSelection selection = {NULL, {count, vector}};

    const char* defaultType = VmTypeOf(&table->entries[0]);
    if (vmType == NULL) {
        selection.vmType = Chosen(defaultType, "the default, the first entry of jvm.cfg", "");
        return selection;
    }
    if (selected < 0) {
        selection.vmType = Chosen(vmType, "named by ", selectedBy);
        return selection;
    }
    selected = ResolveAliases(table, selected);
    const VmEntry* entry = &table->entries[selected];
    vmType = VmTypeOf(entry);
    if (entry->kind == WARN) {
        fprintf(stderr, "Warning: %s VM not supported; %s VM will be used\n", vmType, defaultType);
        LogLine("VM type %s asked for by %s is WARN in jvm.cfg", vmType, selectedBy);
        selection.vmType = Chosen(defaultType, "the default, in place of ", vmType);
        return selection;
    }
    if (entry->kind == ERROR) {
        EndLaunchWithMessage(exitFailure, MessageWith("Error: %s VM not supported", vmType));
    }
    // The runtime marks this VM type as one it does not ship.
    if (entry->kind == IGNORE) {
        LogLine("VM type %s asked for by %s is IGNORE in jvm.cfg", vmType, selectedBy);
        selection.vmType = Chosen(defaultType, "the default, in place of ", vmType);
        return selection;
    }
    selection.vmType = Chosen(vmType, "selected by ", selectedBy);
    return selection;
}

bool MakeJvmLibraryPath(const char* jreHome, const char* vmType, char** path) {
    if (strchr(vmType, '/') != NULL || strchr(vmType, '\\') != NULL)
        *path = FormatText("%s" HOST_FILE_SEPARATOR_TEXT HOST_VM_LIBRARY_NAME, vmType);
    else
        *path = FormatText("%s" HOST_FILE_SEPARATOR_TEXT HOST_VM_LIBRARY_DIR
                           HOST_FILE_SEPARATOR_TEXT "%s" HOST_FILE_SEPARATOR_TEXT
                           HOST_VM_LIBRARY_NAME,
                           jreHome, vmType);
    bool exists = HostPathExists(*path, hostPathAsLoaded);
    LogLine("VM library %s: %s", *path, exists ? "exists" : "missing");
    return exists;
}
