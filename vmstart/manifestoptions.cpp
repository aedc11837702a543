// A jar's manifest attributes that a Java 9+ runtime's users expect as VM
// options: Add-Opens, Add-Exports and Enable-Native-Access.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/limits.h"
#include "jar/jarfile.h"
#include "jar/jarread.h"
#include "jar/manifest.h"
#include "runtime/release.h"
#include "services/launchlog.h"
#include "services/report.h"
#include "services/status.h"
#include "vmstart/vmstart.h"

// One VM option "<name>=<entry>=ALL-UNNAMED" for each blank-separated entry.
static void AddEntries(VmOptionList* list, const char* name, const char* value) {
    for (const char* p = value; *p != '\0';) {
        while (*p == ' ') p++;
        const char* end = p;
        while (*end != '\0' && *end != ' ') end++;
        if (end > p) AppendVmOption(list, FormatText("%s=%.*s=ALL-UNNAMED", name, (int)(end - p), p), NULL);
        p = end;
    }
}

void AddManifestOptions(VmOptionList* list, const char* jarFile, const RuntimeRelease* release) {
    TextBuffer manifest = {NULL, 0, 0};
    JarEntryRead read = jarDamaged;
    if (!ReadJarFileManifest(jarFile, &manifest, &read)) return;
    if (read == jarEntryTooLarge) {
        LogLine("jar manifest of %s: longer than %d MiB: its Add-Opens, Add-Exports and Enable-Native-Access "
                "entries are not read",
                jarFile, maxManifestSize >> 20);
        fprintf(stderr,
                "Warning: the manifest of %s is longer than %d MiB: its Add-Opens, Add-Exports and "
                "Enable-Native-Access entries were not read\n",
                jarFile, maxManifestSize >> 20);
        return;
    }
    if (read == jarDamaged || manifest.text == NULL) {
        LogLine("jar manifest of %s: %s", jarFile, read == jarDamaged ? "the jar cannot be read" : "none");
        return;
    }
    char* opens = FindManifestAttribute(manifest.text, manifest.length, "Add-Opens");
    char* exports = FindManifestAttribute(manifest.text, manifest.length, "Add-Exports");
    char* nativeAccess = FindManifestAttribute(manifest.text, manifest.length, "Enable-Native-Access");
    free(manifest.text);
    if (opens != NULL) AddEntries(list, "--add-opens", opens);
    if (exports != NULL) AddEntries(list, "--add-exports", exports);
    // Runtimes before 22 ignore the attribute.
    if (nativeAccess != NULL && RuntimeAtLeast(release, "22")) {
        if (strcmp(nativeAccess, "ALL-UNNAMED") != 0)
            EndLaunchWithMessage(exitFailure, MessageWith("Error: the jar's manifest says Enable-Native-Access: %s; "
                                                "only ALL-UNNAMED is allowed",
                                                nativeAccess));
        AppendVmOption(list, (char*)"--enable-native-access=ALL-UNNAMED", NULL);
    }
    free(opens);
    free(exports);
    free(nativeAccess);
}
