// Finding the runtime home: beside the launcher, at a path the jpif file
// names, or through the registry's record of the runtime 1.4.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/host.h"
#include "runtime/runtime.h"
#include "services/launchlog.h"
#include "services/report.h"

static const char* const runtimeKey = "Software\\JavaSoft\\Java Runtime Environment";

// The registry's values are read into buffers of this size; a longer value
// is refused rather than cut.
enum { registryTextSize = 260 };

// Cuts path at its last separator; false when it has none.
static bool CutAtLastSeparator(char* path) {
    char* separator = (char*)LastOf(path, HOST_FILE_SEPARATOR_TEXT);
    if (separator != NULL) *separator = '\0';
    return separator != NULL;
}

bool LauncherHomeDir(const char* executablePath, char** home) {
    char* path = CopyText(executablePath);
    CutAtLastSeparator(path);  // the executable's directory
    bool hasParent = CutAtLastSeparator(path);
    if (!hasParent) path[0] = '\0';
    *home = path;
    return hasParent;
}

bool ReadRegistryString(HostRegistryKey* key, const char* name, char* buffer,
                        unsigned long size, const char** refusal) {
    const char* ignored;
    if (refusal == NULL) refusal = &ignored;
    bool isText = false;
    unsigned long dataSize = 0;
    *refusal = "missing";
    if (!HostQueryRegistryValue(key, name, &isText, NULL, &dataSize)) return false;
    *refusal = !isText ? "not of type REG_SZ" : "too long";
    if (!isText || dataSize >= size) return false;
    *refusal = "unreadable";
    if (!HostQueryRegistryValue(key, name, &isText, buffer, &dataSize)) return false;
    *refusal = NULL;
    // A value stored without its terminating zero still ends here; the size
    // test above leaves room for it.
    buffer[dataSize] = '\0';
    return true;
}

// Trace mode names the runtime's micro version too; a missing value only
// warns.
static void TraceRegisteredVersion(HostRegistryKey* versionKey, const char* version) {
    char micro[registryTextSize];
    if (!ReadRegistryString(versionKey, "MicroVersion", micro, sizeof micro, NULL)) {
        printf("Warning: Can't read MicroVersion\n");
        micro[0] = '\0';
    }
    printf("Version major.minor.micro = %s.%s\n", version, micro);
}

static bool ReadRegisteredHome(HostRegistryKey* runtime, const char* version, char** home) {
    HostRegistryKey* versionKey = HostOpenRegistryKey(runtime, version);
    if (versionKey == NULL) {
        LogLine("registry key HKEY_LOCAL_MACHINE\\%s\\%s: missing", runtimeKey, version);
        fprintf(stderr, "Error opening registry key '%s\\%s'\n", runtimeKey, version);
        return false;
    }
    char javaHome[registryTextSize];
    const char* refusal = NULL;
    bool found = ReadRegistryString(versionKey, "JavaHome", javaHome, sizeof javaHome, &refusal);
    if (found)
        LogLine("registry value HKEY_LOCAL_MACHINE\\%s\\%s\\JavaHome: %s", runtimeKey, version, javaHome);
    else
        LogLine("registry value HKEY_LOCAL_MACHINE\\%s\\%s\\JavaHome: %s", runtimeKey, version, refusal);
    if (!found) {
        fprintf(stderr, "Failed reading value of registry key:\n\t%s\\%s\\JavaHome\n",
                runtimeKey, version);
    } else {
        *home = CopyText(javaHome);
        if (traceEnabled) TraceRegisteredVersion(versionKey, version);
    }
    HostCloseRegistryKey(versionKey);
    return found;
}

bool LookupRegisteredJre(char** home) {
    HostRegistryKey* runtime = HostOpenRegistryKey(NULL, runtimeKey);
    if (runtime == NULL) {
        LogLine("registry key HKEY_LOCAL_MACHINE\\%s: missing", runtimeKey);
        fprintf(stderr, "Error opening registry key '%s'\n", runtimeKey);
        return false;
    }
    bool found = false;
    char version[registryTextSize];
    const char* refusal = NULL;
    if (!ReadRegistryString(runtime, "CurrentVersion", version, sizeof version, &refusal)) {
        LogLine("registry value HKEY_LOCAL_MACHINE\\%s\\CurrentVersion: %s", runtimeKey, refusal);
        fprintf(stderr, "Failed reading value of registry key:\n\t%s\\CurrentVersion\n",
                runtimeKey);
    } else if (strcmp(version, "1.4") != 0) {
        LogLine("registry value HKEY_LOCAL_MACHINE\\%s\\CurrentVersion: %s, but 1.4 is required", runtimeKey,
                version);
        fprintf(stderr,
                "Registry key '%s\\CurrentVersion'\nhas value '%s', but '1.4' is required.\n",
                runtimeKey, version);
    } else {
        LogLine("registry value HKEY_LOCAL_MACHINE\\%s\\CurrentVersion: %s", runtimeKey, version);
        found = ReadRegisteredHome(runtime, version, home);
    }
    HostCloseRegistryKey(runtime);
    return found;
}

static bool HoldsRuntime(const char* home) {
    char* probe = FormatText("%s" HOST_FILE_SEPARATOR_TEXT HOST_PROBE_FILE, home);
    bool exists = HostPathExists(probe);
    LogLine("probe %s: %s", probe, exists ? "exists" : "missing");
    free(probe);
    return exists;
}

char* RuntimeHomeAt(const char* path) {
    if (HoldsRuntime(path)) return CopyText(path);
    char* jre = FormatText("%s" HOST_FILE_SEPARATOR_TEXT "jre", path);
    if (HoldsRuntime(jre)) return jre;
    free(jre);
    return NULL;
}

// The launcher home holds the runtime itself, or a private one in "jre".
static bool FindRuntimeAtLauncherHome(const char* executablePath, char** jreHome) {
    if (!LauncherHomeDir(executablePath, jreHome)) {
        LogLine("launcher home: none, the executable's directory has no parent");
        return false;
    }
    LogLine("launcher home %s", *jreHome);
    char* runtimeHome = RuntimeHomeAt(*jreHome);
    if (runtimeHome == NULL) return false;
    free(*jreHome);
    *jreHome = runtimeHome;
    return true;
}

static bool FindRuntime(const char* executablePath, const char* jreSelector, char** jreHome) {
    if (FindRuntimeAtLauncherHome(executablePath, jreHome)) return true;
    // A selector that is a path replaces the registry: the registry is not
    // asked even when that path holds no runtime.
    if (jreSelector != NULL && strchr(jreSelector, HOST_FILE_SEPARATOR) != NULL) {
        LogLine("runtime selector %s: a path", jreSelector);
        free(*jreHome);
        *jreHome = CopyText(jreSelector);
        if (HoldsRuntime(jreSelector)) return true;
        fprintf(stderr, "Error: could not find %s" HOST_FILE_SEPARATOR_TEXT HOST_PROBE_FILE "\n",
                jreSelector);
        return false;
    }
    if (jreSelector != NULL && IsMinimumVersionSelector(jreSelector)) {
        LogLine("runtime selector %s: a least version", jreSelector);
        return FindRuntimeByVersion(jreSelector, jreHome);
    }
    LogLine("runtime selector %s: the registry's record of the runtime 1.4", jreSelector);
    if (LookupRegisteredJre(jreHome)) return true;
    fprintf(stderr, "Error: could not find " HOST_PROBE_NAME "\n");
    return false;
}

bool LocateJre(const char* executablePath, const char* jreSelector, char** jreHome) {
    if (!FindRuntime(executablePath, jreSelector, jreHome)) {
        LogLine("no runtime found");
        return false;
    }
    LogLine("runtime home %s", *jreHome);
    if (traceEnabled) printf("JRE path is %s\n", *jreHome);
    return true;
}

const char* NoRuntimeMessage(const char* jreSelector) {
    if (jreSelector != NULL && IsMinimumVersionSelector(jreSelector)) {
        char* minimum = CopyTextPart(jreSelector, strlen(jreSelector) - 1);
        return MessageWith("Error: could not find a Java runtime of version %s or later.", minimum);
    }
    return "Error: could not find Java 2 Runtime Environment.";
}
