// Finding a runtime by the least version it must have ("17+" as the jpif
// file's row 1): JAVA_HOME first, then the newest of the runtimes the
// machine has installed. Every runtime looked at is a candidate with a
// verdict; the trace shows them all, and when none qualifies the standard
// error stream says why each was refused.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "services/launchlog.h"
#include "services/report.h"
#include "platform/host.h"
#include "runtime/libarch.h"
#include "runtime/release.h"
#include "runtime/runtime.h"
#include "runtime/version.h"
#include "services/arglist.h"

// Verdicts on a candidate; NULL is "qualifies".
static const char* const tooOld = "too old";
static const char* const noRuntime = "no runtime at the path";
static const char* const unreadable = "value unreadable";
static const char* const noRelease = "no version in a release file";
static const char* const notFullPath = "not a full path";

struct RuntimeCandidate {
    char* origin;         // where it was named: JAVA_HOME, a registry key, a directory
    char* home;           // the runtime home, or NULL when its record could not be read
    char* version;        // NULL when unknown
    char* machine;        // the other machine's name, for that verdict
    const char* verdict;  // NULL: it qualifies
};

// One search: the least version it asks for, and every candidate looked
// at, in the order found.
struct RuntimeSearch {
    const char* minimum;
    ItemList<RuntimeCandidate> candidates;
};

static int CandidateCount(const RuntimeSearch* search) {
    return (int)search->candidates.count;
}

static RuntimeCandidate* Candidate(const RuntimeSearch* search, int index) {
    return &search->candidates.items[index];
}

bool IsMinimumVersionSelector(const char* selector) {
    const char* p = selector;
    for (;;) {
        if (*p < '0' || *p > '9') return false;
        while (*p >= '0' && *p <= '9') p++;
        if (*p != '.') break;
        p++;
    }
    return p[0] == '+' && p[1] == '\0';
}

static RuntimeCandidate* AddCandidate(RuntimeSearch* search, char* origin) {
    RuntimeCandidate* candidate = AppendNewItem(&search->candidates);
    candidate->origin = origin;
    return candidate;
}

static void FreeCandidates(RuntimeSearch* search) {
    for (int i = 0; i < CandidateCount(search); i++) {
        RuntimeCandidate* candidate = Candidate(search, i);
        free(candidate->origin);
        free(candidate->home);
        free(candidate->version);
        free(candidate->machine);
    }
    FreeItemList(&search->candidates);
}

// "<origin> -> <home>, version <version>: <verdict>"; the home is left out
// where it is the directory the origin names.
static char* CandidateText(const RuntimeCandidate* candidate) {
    bool showHome = candidate->home != NULL && strcmp(candidate->home, candidate->origin) != 0;
    return FormatText("%s%s%s%s%s: %s%s%s%s", candidate->origin, showHome ? " -> " : "",
                      showHome ? candidate->home : "", candidate->version != NULL ? ", version " : "",
                      candidate->version != NULL ? candidate->version : "",
                      candidate->verdict != NULL ? candidate->verdict : "qualifies",
                      candidate->machine != NULL ? " (" : "", candidate->machine != NULL ? candidate->machine : "",
                      candidate->machine != NULL ? ")" : "");
}

static void TraceCandidate(const RuntimeCandidate* candidate) {
    char* text = CandidateText(candidate);
    printf("Runtime candidate %s\n", text);
    free(text);
}


// The release file at the runtime home, or else at the directory that was
// named (a JDK 8 keeps it above its jre); false when neither can be read.
static bool LoadCandidateRelease(const char* runtimeHome, const char* named, ByteBuffer* release) {
    return LoadReleaseFile(runtimeHome, release) ||
           (strcmp(runtimeHome, named) != 0 && LoadReleaseFile(named, release));
}

// The machine of the first VM library the runtime has, or NULL.
static const char* VmLibraryMachine(const char* runtimeHome) {
    static const char* const types[] = {"server", "client"};
    for (int i = 0; i < 2; i++) {
        char* path = FormatText("%s" HOST_FILE_SEPARATOR_TEXT HOST_VM_LIBRARY_DIR HOST_FILE_SEPARATOR_TEXT
                                "%s" HOST_FILE_SEPARATOR_TEXT HOST_VM_LIBRARY_NAME,
                                runtimeHome, types[i]);
        bool exists = HostPathExists(path, hostPathAsLoaded);
        const char* machine = exists ? FileLibraryMachine(path) : NULL;
        free(path);
        if (exists) return machine;
    }
    return NULL;
}

// The machine the runtime was built for: its release file's OS_ARCH where
// it has one (another machine by the name it gives), else its VM library's
// header. NULL when neither tells. release is NULL when it has none.
static char* RuntimeMachine(const char* runtimeHome, const ByteBuffer* release) {
    char* osArch = release != NULL ? FindReleaseValue((const char*)release->bytes, release->length, "OS_ARCH") : NULL;
    if (osArch != NULL) {
        const char* machine = ReleaseArchMachine(osArch);
        if (machine != NULL && strcmp(machine, ARCH_OTHER) == 0) return osArch;
        free(osArch);
        if (machine != NULL) return CopyText(machine);
    }
    const char* machine = VmLibraryMachine(runtimeHome);
    return machine != NULL ? CopyText(machine) : NULL;
}

// Examines the directory a candidate names. version, when given, is the
// version its record states; otherwise the release file must state one.
static void Examine(RuntimeCandidate* candidate, const char* named, const char* version,
                    const char* minimum) {
    candidate->home = CopyText(named);
    if (!HostIsFullPath(named)) {
        candidate->verdict = notFullPath;
        return;
    }
    char* runtimeHome = RuntimeHomeAt(named);
    if (runtimeHome == NULL) {
        candidate->verdict = noRuntime;
        return;
    }
    free(candidate->home);
    candidate->home = runtimeHome;
    ByteBuffer release = {NULL, 0, 0};
    bool hasRelease = LoadCandidateRelease(runtimeHome, named, &release);
    if (version != NULL)
        candidate->version = CopyText(version);
    else if (hasRelease)
        candidate->version = FindReleaseValue((const char*)release.bytes, release.length, "JAVA_VERSION");
    if (candidate->version == NULL || !IsVersionText(candidate->version)) {
        candidate->verdict = noRelease;
    } else if (!VersionAtLeast(candidate->version, minimum)) {
        candidate->verdict = tooOld;
    } else {
        char* machine = RuntimeMachine(runtimeHome, hasRelease ? &release : NULL);
        if (machine != NULL && strcmp(machine, HOST_ARCH_NAME) != 0) {
            candidate->verdict = "other architecture";
            candidate->machine = machine;
        } else {
            free(machine);
        }
    }
    FreeByteBuffer(&release);
}

// ---- The sources --------------------------------------------------------

static void ConsiderJavaHome(RuntimeSearch* search) {
    const char* javaHome = getenv("JAVA_HOME");
    if (javaHome == NULL) return;
    RuntimeCandidate* candidate = AddCandidate(search, CopyText("JAVA_HOME"));
    Examine(candidate, javaHome, NULL, search->minimum);
}

static void CollectName(const char* name, void* context) {
    AppendArg((ArgList*)context, CopyText(name));
}

static const char* RootName(HostRegistryRoot root) {
    return root == HOST_CURRENT_USER ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// Every subkey of root\key whose name is a version, with the value
// valueName of its subkey valuePath ("" for the version's key itself).
static void ConsiderRegistryKey(RuntimeSearch* search, HostRegistryRoot root, const char* key,
                                const char* valuePath, const char* valueName) {
    HostRegistryKey* parent = HostOpenRegistryRootKey(root, key);
    LogLine("registry key %s\\%s: %s", RootName(root), key, parent != NULL ? "opened" : "missing");
    if (parent == NULL) return;
    ArgList versions = {NULL, 0, 0};
    HostForEachRegistrySubkey(parent, CollectName, &versions);
    for (int i = 0; i < versions.count; i++) {
        const char* version = versions.items[i];
        if (IsVersionText(version)) {
            char* recordPath = FormatText("%s%s", version, valuePath);
            RuntimeCandidate* candidate =
                AddCandidate(search, FormatText("%s\\%s\\%s\\%s", RootName(root), key, recordPath, valueName));
            HostRegistryKey* record = HostOpenRegistryKey(parent, recordPath);
            char home[260];
            const char* refusal = "missing";
            if (record != NULL && ReadRegistryString(record, valueName, home, sizeof home, &refusal)) {
                Examine(candidate, home, version, search->minimum);
            } else {
                candidate->verdict = unreadable;
                LogLine("registry value %s: %s", candidate->origin, refusal);
            }
            if (record != NULL) HostCloseRegistryKey(record);
            free(recordPath);
        }
    }
    FreeArgList(&versions);
    HostCloseRegistryKey(parent);
}

static void ConsiderRegistry(RuntimeSearch* search, HostRegistryRoot root) {
    // The keys of the runtimes' own installers, then Temurin's, whose
    // installer writes the JavaSoft keys only on request.
    static const char* const javaSoftKeys[] = {
        "Software\\JavaSoft\\JDK", "Software\\JavaSoft\\JRE",
        "Software\\JavaSoft\\Java Runtime Environment", "Software\\JavaSoft\\Java Development Kit"};
    for (size_t i = 0; i < sizeof javaSoftKeys / sizeof javaSoftKeys[0]; i++)
        ConsiderRegistryKey(search, root, javaSoftKeys[i], "", "JavaHome");
    ConsiderRegistryKey(search, root, "Software\\Eclipse Adoptium\\JDK", "\\hotspot\\MSI", "Path");
    ConsiderRegistryKey(search, root, "Software\\Eclipse Adoptium\\JRE", "\\hotspot\\MSI", "Path");
}

// A directory of installed runtimes counts when it holds a runtime home
// with a release file; any other directory there is no runtime at all.
static void ConsiderInstalledDirectory(const char* path, void* context) {
    RuntimeSearch* search = (RuntimeSearch*)context;
    char* runtimeHome = RuntimeHomeAt(path);
    ByteBuffer release = {NULL, 0, 0};
    bool counts = runtimeHome != NULL && LoadCandidateRelease(runtimeHome, path, &release);
    FreeByteBuffer(&release);
    free(runtimeHome);
    if (!counts) return;
    RuntimeCandidate* candidate = AddCandidate(search, CopyText(path));
    Examine(candidate, path, NULL, search->minimum);
}

// ---- The search -----------------------------------------------------------

// The newest qualifying candidate from index first on; on a tie the one
// found first wins. -1 when none qualifies.
static int NewestQualifying(const RuntimeSearch* search, int first) {
    int best = -1;
    for (int i = first; i < CandidateCount(search); i++) {
        const RuntimeCandidate* candidate = Candidate(search, i);
        if (candidate->verdict != NULL) continue;
        if (best < 0 || CompareVersions(candidate->version, Candidate(search, best)->version) > 0) best = i;
    }
    return best;
}

static void TraceCandidates(const RuntimeSearch* search) {
    for (int i = 0; i < CandidateCount(search); i++) TraceCandidate(Candidate(search, i));
}

bool FindRuntimeByVersion(const char* selector, char** jreHome, TextBuffer* messages) {
    char* minimum = CopyTextPart(selector, strlen(selector) - 1);
    RuntimeSearch search = {minimum, {NULL, 0, 0}};
    // Settings any user can write never choose the runtime of an elevated
    // process.
    bool elevated = HostProcessIsElevated();
    int chosen = -1;
    if (!elevated) {
        ConsiderJavaHome(&search);
        if (CandidateCount(&search) == 1 && Candidate(&search, 0)->verdict == NULL) chosen = 0;
    }
    if (chosen < 0) {
        int installed = CandidateCount(&search);
        ConsiderRegistry(&search, HOST_LOCAL_MACHINE);
        if (!elevated) ConsiderRegistry(&search, HOST_CURRENT_USER);
        HostForEachInstalledRuntime(ConsiderInstalledDirectory, &search);
        chosen = NewestQualifying(&search, installed);
    }
    free(minimum);
    if (elevated) LogLine("JAVA_HOME and HKEY_CURRENT_USER not read: the process is elevated");
    if (LaunchLogOpen()) {
        for (int i = 0; i < CandidateCount(&search); i++) {
            char* text = CandidateText(Candidate(&search, i));
            LogLine("runtime candidate %s%s", text, i == chosen ? ", the one chosen" : "");
            free(text);
        }
    }
    if (traceEnabled) TraceCandidates(&search);
    if (chosen >= 0) {
        free(*jreHome);
        *jreHome = CopyText(Candidate(&search, chosen)->home);
    } else {
        for (int i = 0; i < CandidateCount(&search); i++) {
            char* text = CandidateText(Candidate(&search, i));
            AppendFormat(messages, "Java runtime refused: %s\n", text);
            free(text);
        }
    }
    FreeCandidates(&search);
    return chosen >= 0;
}
