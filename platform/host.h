// Host services: everything the launcher needs from the operating system,
// apart from the standard C library. Each host (platform/win32/host.cpp,
// platform/posix/host.cpp) implements every function declared here, and the
// build links exactly one of them. The host's constants (separators, the
// runtime's file names) are in hostdefs.h beside each implementation.
//
// The host also owns the program's entry point (WinMain or main): it makes
// the system's locale the program's and then calls RunLauncher.
#ifndef HOST_H
#define HOST_H

#include <stddef.h>
#include <stdint.h>

#include "hostdefs.h"

// ---- The running executable -------------------------------------------

// Writes the full path of the running executable, NUL-terminated, into
// buffer. Returns the path's length. A result of size or more means the
// buffer was too small and holds nothing usable: call again with a larger
// one. Returns 0 when the host cannot tell the path.
size_t HostExecutablePath(char* buffer, size_t size);

// The low 32 bits of the size in bytes of the file at path, or 0xFFFFFFFF
// when the file cannot be opened or measured.
uint32_t HostFileSize32(const char* path);

// ---- Files and directories --------------------------------------------

// True when something (a file or a directory) exists at path. Nothing is
// opened.
bool HostPathExists(const char* path);

// A file opened for reading as text: a carriage return directly before a
// line feed is dropped, and a byte 0x1A ends the file.
struct HostTextFile;

// Opens the file at path as text. Returns NULL when it cannot be opened,
// and also when path names a directory.
HostTextFile* HostOpenTextFile(const char* path);

// The next byte of the file (0 to 255), or -1 at the end of the file or on
// a read error.
int HostReadTextByte(HostTextFile* file);

// Reads up to size bytes into buffer and returns how many were read; 0 at
// the end of the file or on a read error.
size_t HostReadText(HostTextFile* file, char* buffer, size_t size);

// Closes the file; file may not be used afterwards.
void HostCloseTextFile(HostTextFile* file);

// Calls onJar once for every entry of directory whose name matches "*.jar",
// with the entry's name without the directory, in the host's order. A
// directory that does not exist or cannot be read gives no calls. The name
// is valid only during the call.
void HostForEachJar(const char* directory,
                    void (*onJar)(const char* name, void* context),
                    void* context);

// ---- Registry ---------------------------------------------------------

struct HostRegistryKey;

// Opens the key name below parent for reading; parent NULL stands for the
// local machine's root (HKEY_LOCAL_MACHINE). Returns NULL when the key
// cannot be opened. A host without a registry always returns NULL.
HostRegistryKey* HostOpenRegistryKey(HostRegistryKey* parent, const char* name);

// Queries the value name of key. With data NULL only *isText (whether the
// value's type is REG_SZ) and *size (its data size in bytes, terminator
// included when stored) are set. With data given, *size is the capacity of
// data on entry and the number of bytes written on return. Returns false
// when the value is missing or cannot be read into data.
bool HostQueryRegistryValue(HostRegistryKey* key, const char* name,
                            bool* isText, void* data, unsigned long* size);

// Closes a key that HostOpenRegistryKey opened.
void HostCloseRegistryKey(HostRegistryKey* key);

// ---- Libraries --------------------------------------------------------

// Loads the library at path into the process and returns a handle for
// HostFindSymbol, or NULL when it cannot be loaded. It is never unloaded.
void* HostLoadLibrary(const char* path);

// The address of the exported symbol name of library, or NULL.
void* HostFindSymbol(void* library, const char* name);

// Writes the full path of the VM library loaded in the process (the module
// named by HOST_VM_LIBRARY_NAME) into buffer, as HostExecutablePath does.
// Returns 0 when no such library is loaded.
size_t HostLoadedVmLibraryPath(char* buffer, size_t size);

// ---- User interface ---------------------------------------------------

// Shows text in a modal error box with no owner, an OK button and the error
// icon, and returns once the user has dismissed it. A failure to show the
// box is ignored.
void HostShowMessageBox(const char* text, const char* title);

// ---- Timer ------------------------------------------------------------

// Sets *ticksPerSecond to the frequency of the high-resolution counter and
// returns true, or returns false when the machine has no such counter.
bool HostQueryTimerFrequency(int64_t* ticksPerSecond);

// The current tick count of the high-resolution counter.
int64_t HostQueryTimer(void);

#endif
