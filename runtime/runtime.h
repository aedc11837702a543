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
    ERROR = 3        // no longer supported: the launch ends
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

// Reads the REG_SZ value name of key into buffer (size bytes). Fails when
// the value is missing, of another type, size bytes long or longer, or
// unreadable. The text read is always NUL-terminated.
bool ReadRegistryString(HostRegistryKey* key, const char* name, char* buffer,
                        unsigned long size);

// The "JavaHome" of the registry's record of the runtime 1.4. On failure
// its message is already written to the standard error stream.
bool LookupRegisteredJre(char** home);

// Finds the runtime home: the launcher home, else a selector that is a
// path, else the registry. On failure its message is already written to
// the standard error stream; *jreHome then holds what the search left.
bool LocateJre(char** jreHome);

// ---- VM configuration file --------------------------------------------

// Reads the runtime's jvm.cfg into vmTable and returns the entry count.
// Ends the process with status 1 when the file cannot be opened.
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
