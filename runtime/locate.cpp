// Finding the runtime home: beside the launcher, at a path the jpif file
// names, or through the registry's record of the runtime 1.4.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "jar/jarread.h"
#include "platform/host.h"
#include "runtime/runtime.h"
#include "services/launchlog.h"
#include "services/report.h"

static const char* const runtimeKey = "Software\\JavaSoft\\Java Runtime Environment";

// The registry's values are read into buffers of this size; a longer value
// is refused rather than cut.
enum { registryTextSize = 260 };

bool LauncherHomeDir(const char* executablePath, char** home) {
    // The executable's directory (the path itself when it has none), then
    // that directory's parent.
    char* directory = PathFolder(executablePath, HOST_FILE_SEPARATOR_TEXT);
    char* parent = PathFolder(directory != NULL ? directory : executablePath, HOST_FILE_SEPARATOR_TEXT);
    free(directory);
    *home = parent != NULL ? parent : CopyText("");
    return parent != NULL;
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

static bool ReadRegisteredHome(HostRegistryKey* runtime, const char* version, char** home, TextBuffer* messages) {
    HostRegistryKey* versionKey = HostOpenRegistryKey(runtime, version);
    if (versionKey == NULL) {
        LogLine("registry key HKEY_LOCAL_MACHINE\\%s\\%s: missing", runtimeKey, version);
        AppendFormat(messages, "Error opening registry key '%s\\%s'\n", runtimeKey, version);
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
        AppendFormat(messages, "Failed reading value of registry key:\n\t%s\\%s\\JavaHome\n", runtimeKey, version);
    } else {
        *home = CopyText(javaHome);
        if (traceEnabled) TraceRegisteredVersion(versionKey, version);
    }
    HostCloseRegistryKey(versionKey);
    return found;
}

bool LookupRegisteredJre(char** home, TextBuffer* messages) {
    HostRegistryKey* runtime = HostOpenRegistryKey(NULL, runtimeKey);
    if (runtime == NULL) {
        LogLine("registry key HKEY_LOCAL_MACHINE\\%s: missing", runtimeKey);
        AppendFormat(messages, "Error opening registry key '%s'\n", runtimeKey);
        return false;
    }
    bool found = false;
    char version[registryTextSize];
    const char* refusal = NULL;
    if (!ReadRegistryString(runtime, "CurrentVersion", version, sizeof version, &refusal)) {
        LogLine("registry value HKEY_LOCAL_MACHINE\\%s\\CurrentVersion: %s", runtimeKey, refusal);
        AppendFormat(messages, "Failed reading value of registry key:\n\t%s\\CurrentVersion\n", runtimeKey);
    } else if (strcmp(version, "1.4") != 0) {
        LogLine("registry value HKEY_LOCAL_MACHINE\\%s\\CurrentVersion: %s, but 1.4 is required", runtimeKey,
                version);
        AppendFormat(messages, "Registry key '%s\\CurrentVersion'\nhas value '%s', but '1.4' is required.\n",
                     runtimeKey, version);
    } else {
        LogLine("registry value HKEY_LOCAL_MACHINE\\%s\\CurrentVersion: %s", runtimeKey, version);
        found = ReadRegisteredHome(runtime, version, home, messages);
    }
    HostCloseRegistryKey(runtime);
    return found;
}

static bool HoldsRuntime(const char* home) {
    char* probe = FormatText("%s" HOST_FILE_SEPARATOR_TEXT HOST_PROBE_FILE, home);
    bool exists = HostPathExists(probe, hostPathAsLoaded);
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

// A runtime home at path (a selector's own): when none is there, the
// message naming the probe file.
static bool RuntimeAtSelectedPath(const char* path, char** jreHome, TextBuffer* messages) {
    LogLine("runtime selector %s: a path", path);
    free(*jreHome);
    *jreHome = CopyText(path);
    if (HoldsRuntime(path)) return true;
    AppendFormat(messages, "Error: could not find %s" HOST_FILE_SEPARATOR_TEXT HOST_PROBE_FILE "\n", path);
    return false;
}

// Whether the selector asks for a least version.
static bool AsksLeastVersion(const RuntimeSelector* selector) {
    return selector->kind == selectorLeastVersion ||
           (selector->kind == selectorAsWritten && selector->text != NULL && IsMinimumVersionSelector(selector->text));
}

static bool FindRuntime(const char* executablePath, const RuntimeSelector* selector, char** jreHome,
                        TextBuffer* messages) {
    if (FindRuntimeAtLauncherHome(executablePath, jreHome)) return true;
    const char* text = selector->text;
    // A selector that is a path replaces the registry: the registry is not
    // asked even when that path holds no runtime.
    if (selector->kind == selectorPath ||
        (selector->kind == selectorAsWritten && text != NULL && strchr(text, HOST_FILE_SEPARATOR) != NULL))
        return RuntimeAtSelectedPath(text, jreHome, messages);
    if (AsksLeastVersion(selector)) {
        LogLine("runtime selector %s: a least version", text);
        return FindRuntimeByVersion(text, jreHome, messages);
    }
    LogLine("runtime selector %s: the registry's record of the runtime 1.4", text);
    if (LookupRegisteredJre(jreHome, messages)) return true;
    AppendFormat(messages, "Error: could not find " HOST_PROBE_NAME "\n");
    return false;
}

// The log's and the trace's account of the runtime home found, or of none.
static bool Located(bool found, const char* jreHome) {
    if (!found) {
        LogLine("no runtime found");
        return false;
    }
    LogLine("runtime home %s", jreHome);
    if (traceEnabled) printf("JRE path is %s\n", jreHome);
    return true;
}

bool LocateJre(const char* executablePath, const RuntimeSelector* selector, char** jreHome, TextBuffer* messages) {
    bool found = FindRuntime(executablePath, selector, jreHome, messages);
    return Located(found, *jreHome);
}

bool LocateJreForJar(const char* jarPath, char** jreHome, TextBuffer* messages, RuntimeSelector* asked) {
    int version = JarMainClassJavaVersion(jarPath);
    if (version == 0) return false;
    // What the old rule had to say belongs to the log: the jar says which
    // runtime it needs.
    if (LaunchLogOpen() && messages->text != NULL) {
        size_t position = 0;
        const char* line;
        size_t length;
        while (NextTextLine(messages->text, messages->length, &position, &line, &length))
            LogLine("%.*s", (int)length, line);
    }
    char* selector = FormatText("%d+", version);
    LogLine("runtime selector %s: a least version, the jar's main class needs Java %d", selector, version);
    TextBuffer refusals = {NULL, 0, 0};
    bool found = FindRuntimeByVersion(selector, jreHome, &refusals);
    if (found) {
        messages->length = 0;
        if (messages->text != NULL) messages->text[0] = '\0';
    } else {
        if (refusals.text != NULL) AppendText(messages, refusals.text, refusals.length);
        asked->text = selector;
        asked->kind = selectorLeastVersion;
    }
    free(refusals.text);
    return Located(found, *jreHome);
}

const char* NoRuntimeMessage(const RuntimeSelector* selector) {
    if (AsksLeastVersion(selector)) {
        char* minimum = CopyTextPart(selector->text, strlen(selector->text) - 1);
        return MessageWith("Error: could not find a Java runtime of version %s or later.", minimum);
    }
    return "Error: could not find Java 2 Runtime Environment.";
}
