// Host services: everything the launcher needs from the operating system,
// apart from the standard C library. Each host (platform/win32/host.cpp,
// platform/posix/host.cpp) implements every function declared here, and the
// build links exactly one of them. The host's constants (separators, the
// runtime's file names) are in hostdefs.h beside each implementation.
//
// The hosts use the memory, text and byte helpers below them (base/) and
// nothing above: no host calls into a stage or the reporting code.
#ifndef HOST_H
#define HOST_H

#include <stddef.h>
#include <stdint.h>

#include "base/bytes.h"
#include "hostdefs.h"

// ---- The process's start ------------------------------------------------

// Prepares the process before the launch begins: the system's locale
// becomes the program's, so that texts are in the system's character set;
// and before anything is loaded, the current directory leaves the search
// for libraries (Windows: SetDllDirectory with an empty text), for this
// process and the processes it starts, so that a library planted where
// the user happens to stand is never loaded. Linux's loader does not
// search it unless LD_LIBRARY_PATH names it.
void HostStartProcess(void);

// ---- The running executable -------------------------------------------

// Writes the full path of the running executable, NUL-terminated, into
// buffer. Returns the path's length. A result of size or more means the
// buffer was too small and holds nothing usable: call again with a larger
// one. Returns 0 when the host cannot tell the path. Windows is asked for
// the path in UTF-16, of any length, and it is written in the process's
// code page, a character the code page cannot write (nor has only a
// look-alike of) as '?' (see HostExecutablePathInCodePage).
size_t HostExecutablePath(char* buffer, size_t size);

// Whether the running executable's path can be written in the process's
// code page, the one every path the launcher handles is in: true when the
// path in that code page turns back into the very path the system knows
// (on Windows its UTF-16 path; a best-fit look-alike counts as a character
// the code page cannot write). When it cannot, the path HostExecutablePath
// gives names no file, and *utf8Path is set to the path in UTF-8, a new
// text made with AllocOrExit. Always true on a host whose paths are bytes
// that nothing converts (Linux).
bool HostExecutablePathInCodePage(char** utf8Path);

struct HostFile;

// The running executable's file, opened for reading on the first call and
// kept for the whole process, so that every read of it (its size, its
// certificate table, the jar appended to it) reads one file: on Linux the
// running image itself, even when an update has put another file at its
// path meanwhile; on Windows the file its UTF-16 path names (a long one in
// its \\?\ form), so that neither a long path nor one outside the code
// page keeps it from opening. NULL when it cannot be opened for reading.
HostFile* HostOwnExecutable(void);

// Sets *size to the size in bytes of the running executable's file (all 64
// bits), found as HostOwnExecutable finds the file; false when it cannot
// be measured.
bool HostOwnExecutableSize(uint64_t* size);

// The path to give the VM for the running executable's own file (the jar
// appended to it), when executablePath no longer names that file (Linux:
// "/proc/<pid>/exe" when the file at the path was replaced after the
// launch began); NULL when executablePath still names it, or when the host
// cannot tell. A new text made with AllocOrExit.
const char* HostRunningImagePath(const char* executablePath);

// The bytes of the running executable's own data record name (a resource
// of the type RT_RCDATA on Windows), valid for the whole process, with
// their count in *size; NULL when the executable holds no such record or
// the host keeps none in its executables.
const void* HostOwnRecord(const char* name, size_t* size);

// ---- Texts and code pages -----------------------------------------------

// The code page the process's texts (paths, arguments, the jpif file's
// rows) are in, by its Windows number: the system's ANSI code page, or
// 65001, UTF-8, for an executable whose manifest asks for it (the pack
// command's --utf8). 0 on a host whose texts are bytes that no code page
// converts (Linux): the VM reads them by the locale it runs in.
unsigned HostCodePage(void);

// Whether the length bytes of text are valid in the process's code page
// (Windows: MultiByteToWideChar with MB_ERR_INVALID_CHARS accepts them).
// Always true on a host without a code page.
bool HostTextInCodePage(const char* text, size_t length);

// The length of path as the system counts it against its limit for
// paths, HOST_LONG_PATH: UTF-16 units on Windows, bytes on Linux.
size_t HostPathLength(const char* path);

// ---- Files and directories --------------------------------------------

// How far a path may reach for HostPathExists.
enum HostPathReach {
    hostPathAsLoaded,   // as the system's loader and an old program take it: on Windows a path past
                        // MAX_PATH counts as missing unless the system's long paths are enabled
    hostPathAnyLength   // any length the host's file functions take (the \\?\ form on Windows)
};

// True when something (a file or a directory) exists at path, within
// reach. Nothing is opened. The launcher asks of a runtime's files as the
// loader will find them; the pack command asks of the places it writes at
// any length.
bool HostPathExists(const char* path, HostPathReach reach);

// True when path is a full path, one that does not depend on the current
// directory or drive.
bool HostIsFullPath(const char* path);

// A file opened for reading as text: a carriage return directly before a
// line feed is dropped, and a byte 0x1A ends the file.
struct HostTextFile;

// Opens the file at path as text. Returns NULL when it cannot be opened,
// and also when it is no regular file (a directory, a FIFO, a device): the
// open never waits for a writer or a device. A path of any length opens:
// on Windows one of HOST_LONG_PATH characters or more is opened in its
// \\?\ form, which the system reads past MAX_PATH.
HostTextFile* HostOpenTextFile(const char* path);

// Why the last HostOpenTextFile, HostOpenFile or HostReadWholeFile that
// did not open its file did not, in a few words ("a FIFO, not a regular
// file", "Permission denied"); NULL when nothing is at the path.
const char* HostOpenRefusal(void);

// The next byte of the file (0 to 255), or -1 at the end of the file or on
// a read error.
int HostReadTextByte(HostTextFile* file);

// Reads up to size bytes into buffer and returns how many were read; 0 at
// the end of the file or on a read error.
size_t HostReadText(HostTextFile* file, char* buffer, size_t size);

// Closes the file; file may not be used afterwards.
void HostCloseTextFile(HostTextFile* file);

// A file opened for reading its bytes as they are stored, at any offset.
struct HostFile;

// Opens the file at path for reading. Returns NULL when it cannot be
// opened, and also when it is no regular file, as HostOpenTextFile does;
// a path of any length opens, as there.
HostFile* HostOpenFile(const char* path);

// Reads up to size bytes at offset into buffer and returns how many were
// read: fewer only at the end of the file or on a read error.
size_t HostReadFileAt(HostFile* file, uint64_t offset, void* buffer, size_t size);

// The file's size in bytes, or 0 when it cannot be measured.
uint64_t HostFileLength(HostFile* file);

// Closes the file; file may not be used afterwards.
void HostCloseFile(HostFile* file);

// A source reading file's bytes (its size the file's length); file must
// stay open while the source is used.
ByteSource HostFileSource(HostFile* file);

// How HostReadWholeFile gives a file: its bytes as stored, or as the
// host's text files read (hostText: a carriage return directly before a
// line feed is dropped, and a byte 0x1A ends the file).
enum HostFileForm { hostBytes, hostText };

// What a file longer than the reader's limit gives: its first limit bytes
// (hostLimitCuts), or nothing (hostLimitRefuses).
enum HostLimitRule { hostLimitCuts, hostLimitRefuses };

enum HostReadResult {
    hostReadWhole,      // every byte is in contents
    hostReadCut,        // the file is longer than the limit: its first limit bytes are in contents
    hostReadTooLarge,   // the file is longer than the limit, which refuses it: contents is empty
    hostReadNotOpened   // the file cannot be opened (or is a directory): contents is empty
};

// Reads the file at path into contents (appended to what it holds), in
// form, at most limit bytes. A read error ends the reading: what was read
// before it counts. Behind the bytes given, contents always holds a NUL
// that its length does not count, so that a text can be read as one.
HostReadResult HostReadWholeFile(const char* path, HostFileForm form, uint64_t limit, HostLimitRule rule,
                                 ByteBuffer* contents);

// Calls onJar once for every entry of directory whose name matches "*.jar",
// with the entry's name without the directory, in the host's order. A
// directory that does not exist or cannot be read gives no calls. The name
// is valid only during the call.
void HostForEachJar(const char* directory,
                    void (*onJar)(const char* name, void* context),
                    void* context);

// Calls onEntry once for every entry of directory (files, directories and
// anything else, hidden ones included, "." and ".." left out), with the
// entry's name without the directory, in the host's order. A directory
// that does not exist, is no directory or cannot be read gives no calls.
// The name is valid only during the call.
void HostForEachDirectoryEntry(const char* directory,
                               void (*onEntry)(const char* name, void* context),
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

// The two roots the launcher reads runtimes' records from.
enum HostRegistryRoot { HOST_LOCAL_MACHINE, HOST_CURRENT_USER };

// Opens the key name below root for reading, as HostOpenRegistryKey does
// below HKEY_LOCAL_MACHINE. A host without a registry always returns NULL.
HostRegistryKey* HostOpenRegistryRootKey(HostRegistryRoot root, const char* name);

// Calls onSubkey once for every subkey of key, with its name, in the
// registry's order; the name is valid only during the call. A key that
// cannot be listed gives no calls.
void HostForEachRegistrySubkey(HostRegistryKey* key,
                               void (*onSubkey)(const char* name, void* context),
                               void* context);

// ---- Installed runtimes -----------------------------------------------

// Calls onDirectory once for every directory where the host's package
// system installs Java runtimes (on Linux each directory under
// /usr/lib/jvm, a directory reached through several links once), with its
// full path, in a fixed order; the path is valid only during the call. A
// host whose runtimes are found through its registry gives no calls.
void HostForEachInstalledRuntime(void (*onDirectory)(const char* path, void* context),
                                 void* context);

// ---- The process ------------------------------------------------------

// True when the process has privileges its invoker does not, as the
// kernel marks it (Linux's secure-execution mode: a set-user-id or
// set-group-id program, file capabilities, a security module's
// transition). Such a launcher does not run: the VM runs its invoker's
// options, and nothing makes that safe with another user's rights. Never
// on Windows, where an elevated process is its user's own.
bool HostSecureExecution(void);

// True when the process runs with more rights than the user who started it
// (an elevated administrator token on Windows; the secure-execution mode on
// Linux): settings that any user can write, such as JAVA_HOME, must then
// not choose the code it loads.
bool HostProcessIsElevated(void);

// ---- Threads ----------------------------------------------------------

// The stack size, in bytes, of a new thread that asks for none: on Linux
// 1 MiB (a Java thread's own default there), on Windows what the running
// executable's header reserves for a thread.
size_t HostDefaultThreadStackSize(void);

// Runs run(context) on a new thread with a stack of stackSize bytes
// (rounded up to what the host can give) and waits until it returns.
// When run ends the process (exit), the process ends as from any thread.
// Returns false, with *error set to the system's words (valid for the
// whole process), when the thread cannot be created; run is then not
// called.
bool HostRunOnNewThread(size_t stackSize, void (*run)(void* context), void* context, const char** error);

// ---- Libraries --------------------------------------------------------

// Loads the library at path into the process and returns a handle for
// HostFindSymbol, or NULL when it cannot be loaded. It is never unloaded.
// The libraries it imports are looked for first in its own directory when
// path is a full path (Windows: LoadLibraryEx with
// LOAD_WITH_ALTERED_SEARCH_PATH), as a runtime's bin\server libraries
// expect; a library loaded so is the one every later import of its name
// uses.
void* HostLoadLibrary(const char* path);

// The address of the exported symbol name of library, or NULL.
void* HostFindSymbol(void* library, const char* name);

// Why the last HostLoadLibrary that failed failed, as the system said it
// right after the call: its error code (0 where the host's loader has none)
// and its text (never NULL; valid until the next load).
int HostLoadError(const char** text);

// What the last HostLoadLibrary that failed says of the libraries the one
// it loaded needs.
enum HostImportFailure {
    hostImportsNotBlamed,     // nothing: the library itself did not load (or the host does not tell)
    hostImportMissing,        // a library it needs, or one of theirs, was not found (Windows: error 126)
    hostImportFunctionMissing // a function it needs was not found in a library (Windows: error 127)
};
// Linux's loader names the missing library in its own text and gives no
// such verdict: hostImportsNotBlamed.
HostImportFailure HostLoadImportFailure(void);

// Whether the library name (a file name, no directory) is loaded in the
// process already, or lies in the system's own library directory (System32,
// where the loader always looks); either way an import of that name is
// found wherever the importing library lies.
bool HostLibraryAtHand(const char* name);

// The path of library, a HostLoadLibrary result loaded from path, as the
// system names it: the Windows host asks the system, which gives it in
// full; on POSIX it is path, as dlopen keeps it. A new text; empty when the
// system cannot tell it.
char* HostLoadedLibraryPath(void* library, const char* path);

// ---- User interface ---------------------------------------------------

// Shows text in a modal error box with no owner, an OK button and the error
// icon, and returns once the user has dismissed it. A failure to show the
// box is ignored. A host or program that shows no boxes (the POSIX host,
// the console variant of the Windows launcher) writes
// "<title>: <text>\n" to the standard error stream instead, in one write;
// without such a stream nothing.
void HostShowMessageBox(const char* text, const char* title);

// ---- The launch log ---------------------------------------------------

struct HostLogFile;

// Opens the file at path for appending, creating it when needed (on POSIX
// with mode 0600 and never through a symbolic link). Returns NULL when it
// cannot be opened, and when it is no regular file (a FIFO, a terminal or
// another device): the open never waits.
HostLogFile* HostOpenLogFile(const char* path);

// Appends length bytes to the log in one write, so that lines of launches
// writing at the same time never tear and nothing waits in a buffer when
// the process ends. A failed write is ignored.
void HostWriteLogFile(HostLogFile* log, const char* bytes, size_t length);

// The process's id.
unsigned long HostProcessId(void);

// Milliseconds of a clock that only moves forward, for the log's own times.
uint64_t HostMillisecondClock(void);

// ---- Timer ------------------------------------------------------------

// Sets *ticksPerSecond to the frequency of the high-resolution counter and
// returns true, or returns false when the machine has no such counter.
bool HostQueryTimerFrequency(int64_t* ticksPerSecond);

// The current tick count of the high-resolution counter.
int64_t HostQueryTimer(void);

#endif
