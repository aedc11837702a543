// Runtime discovery: the runtime's home and its VM table.
#ifndef RUNTIME_H
#define RUNTIME_H

#include <stddef.h>

#include "appdesc/appdesc.h"
#include "base/text.h"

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

// The rows of jvm.cfg in file order; entry 0 is the default VM. Start from
// {NULL, 0, 0}.
struct VmTable {
    VmEntry* entries;
    int count;
    int capacity;
};

// The VM type of an entry: its name without the first character ("client"
// for "-client"); an entry with an empty name has the empty type.
const char* VmTypeOf(const VmEntry* entry);

// ---- Runtime home -----------------------------------------------------

// The parent of the directory of the executable at executablePath. Returns
// false (and an empty text in *home) when that directory has no parent.
bool LauncherHomeDir(const char* executablePath, char** home);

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
// its message (for the standard error stream) is appended to messages.
bool LookupRegisteredJre(char** home, TextBuffer* messages);

// Whether a jpif row 1 asks for a least version: a version of decimal
// numbers and dots followed by a plus sign and nothing else ("17+").
bool IsMinimumVersionSelector(const char* selector);

// Finds the newest runtime of at least the version selector names ("17+"):
// JAVA_HOME when it qualifies, else the newest qualifying runtime the
// machine has installed. When none qualifies, each candidate and why it was
// refused is appended to messages, a line each. Trace mode lists every
// candidate looked at.
bool FindRuntimeByVersion(const char* selector, char** jreHome, TextBuffer* messages);

// Finds the runtime home for the launcher at executablePath and the
// runtime selector: the launcher home, else a selector that is a path,
// else a least version's search, else the registry. On failure the
// messages the search has for the standard error stream are appended to
// messages (the caller decides where they go); *jreHome then holds what the
// search left. Trace mode names the home found.
bool LocateJre(const char* executablePath, const RuntimeSelector* selector, char** jreHome, TextBuffer* messages);

// When the old rule found no runtime for the jar at jarPath (its own
// launcher's): a runtime of at least the version the jar's main class
// needs, as a least version's search finds one, when that class needs
// Java 5 or later. The messages of the failed rule (in messages) then go to
// the launch log; when this search finds nothing either, its refusals are
// appended to them and *asked becomes the least version asked for. False,
// with nothing changed, for a jar whose class cannot be read or needs 1.4
// or earlier.
bool LocateJreForJar(const char* jarPath, char** jreHome, TextBuffer* messages, RuntimeSelector* asked);

// The message of the box that ends a launch for which LocateJre found no
// runtime.
const char* NoRuntimeMessage(const RuntimeSelector* selector);

// ---- VM configuration file --------------------------------------------

// Reads the runtime's jvm.cfg into table and returns the entry count.
// The file is the host's HOST_VM_CONFIG_FILE; only when nothing exists
// there is HOST_VM_CONFIG_FALLBACK_FILE read instead, the layout of Java 9
// and later. Ends the process with status 1, naming the first path, when
// neither can be opened.
int LoadVmConfig(const char* jreHome, VmTable* table);

// The entries of a jvm.cfg's text (length bytes, as the host's text read
// gives them), appended to table with the warnings, the trace and the
// launch-log lines of each row; path is the file's, for the warnings.
// Returns the table's entry count.
int ParseVmConfig(const char* text, size_t length, const char* path, VmTable* table);

// The index of the first entry of table named text (a leading "-J"
// skipped), or -1.
int FindVmEntry(const VmTable* table, const char* text);

// Frees the table's entries with their names and aliases; the table is
// then empty ({NULL, 0, 0}) and may be filled again.
void ReleaseVmTable(VmTable* table);

#endif
