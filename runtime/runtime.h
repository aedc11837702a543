// Runtime discovery: the runtime's home, its VM table and the VM library to
// load.
#ifndef RUNTIME_H
#define RUNTIME_H

struct HostRegistryKey;

// What a jvm.cfg row says of its VM.
enum VmKind {
    KNOWN = 0,       // a usable VM
    ALIASED_TO = 1,  // a synonym for the VM named by its alias
    WARN = 2,        // no longer supported: the default VM is used instead
    ERROR = 3,       // no longer supported: the launch ends
    IGNORE = 4       // not shipped by this runtime: the default VM is used instead
};

// One row of jvm.cfg.
struct VmEntry {
    char* name;   // the row's first token as written, normally "-client"
    VmKind kind;
    char* alias;  // for ALIASED_TO only: the VM this one stands for
};

// The rows of jvm.cfg in file order; entry 0 is the default VM.
struct VmTable {
    VmEntry* entries;
    int count;
    int capacity;
};
extern VmTable vmTable;

// The VM type of an entry: its name without the first character ("client"
// for "-client"); an entry with an empty name has the empty type.
const char* VmTypeOf(const VmEntry* entry);

// ---- Runtime home -----------------------------------------------------

// The parent of the executable's directory. Returns false (and an empty
// text in *home) when the executable's directory has no parent.
bool LauncherHomeDir(char** home);

// The runtime home at path: path itself when it holds the host's probe
// file, else its "jre" directory when that does (a JDK 8, a private
// runtime); NULL when neither does. Each probe is a launch-log line.
char* RuntimeHomeAt(const char* path);

// Reads the REG_SZ value name of key into buffer (size bytes). Fails when
// the value is missing, of another type, size bytes long or longer, or
// unreadable; *refusal (when refusal is not NULL) then says which in a few
// words. The text read is always NUL-terminated.
bool ReadRegistryString(HostRegistryKey* key, const char* name, char* buffer,
                        unsigned long size, const char** refusal);

// The "JavaHome" of the registry's record of the runtime 1.4. On failure
// its message is already written to the standard error stream.
bool LookupRegisteredJre(char** home);

// Whether a jpif row 1 asks for a least version: a version of decimal
// numbers and dots followed by a plus sign and nothing else ("17+").
bool IsMinimumVersionSelector(const char* selector);

// Finds the newest runtime of at least the version selector names ("17+"):
// JAVA_HOME when it qualifies, else the newest qualifying runtime the
// machine has installed. When none qualifies, each candidate and why it was
// refused is written to the standard error stream. Trace mode lists every
// candidate looked at.
bool FindRuntimeByVersion(const char* selector, char** jreHome);

// Finds the runtime home: the launcher home, else a selector that is a
// path, else a least version's search, else the registry. On failure its message is already written to
// the standard error stream; *jreHome then holds what the search left.
bool LocateJre(char** jreHome);

// ---- VM configuration file --------------------------------------------

// Reads the runtime's jvm.cfg into vmTable and returns the entry count.
// The file is the host's HOST_VM_CONFIG_FILE; only when nothing exists
// there is HOST_VM_CONFIG_FALLBACK_FILE read instead, the layout of Java 9
// and later. Ends the process with status 1, naming the first path, when
// neither can be opened.
int LoadVmConfig(const char* jreHome);

// The index of the first entry named text (a leading "-J" skipped), or -1.
int FindVmEntry(const char* text);

// Frees the VM table; nothing reads it afterwards.
void ReleaseVmTable(void);

// ---- VM selection -----------------------------------------------------

// Takes the VM-selecting options out of the vector (replaced by a new one)
// and returns the VM type. Ends the process on an alias it cannot resolve
// or a VM marked ERROR.
const char* SelectVmType(int* argc, char*** argv);

// Forms the VM library's path for the type into *path and returns whether
// anything exists there.
bool MakeJvmLibraryPath(const char* jreHome, const char* vmType, char** path);

// The runtime stage of the launch: returns only on success, with the
// runtime home, the VM library path and the new vector.
void PrepareRuntime(int* argc, char*** argv, char** jreHome, char** vmLibraryPath);

#endif
