// Host services of the class-data cache, beyond those of host.h: what
// identifies a file, the cache's folder opened once and checked, the files
// of that folder reached through it, a lock, and this executable started
// again as the builder or its dump, given its job by its parent. Each host
// implements them in cachehost.cpp beside its host.cpp.
//
// The folder is the one thing a user trusts the cache with: whoever can
// change what is in it can make the VM map an archive of theirs, or make
// the builder load a library of theirs. So it is opened once, after every
// folder on its way has been checked, and every file of the cache is
// reached through that one handle, never by a path looked up again.
#ifndef CACHEHOST_H
#define CACHEHOST_H

#include <stddef.h>
#include <stdint.h>

#include "base/bytes.h"
#include "platform/host.h"

// What identifies a file's contents as the file system tells them: a jar
// rebuilt in place with the same size and modification time still differs
// in its index or its change time.
struct HostFileIdentity {
    char* realPath;     // every link resolved (a new text), or NULL when it cannot be
    bool directory;
    uint64_t size;
    int64_t modified;   // the modification (Windows: last write) time, in the host's units
    int64_t changed;    // the status change time (Linux); 0 on Windows
    uint64_t volume;    // the device (Linux) or the volume's serial number (Windows)
    uint64_t index;     // the inode (Linux) or the file index (Windows)
};

// Fills *identity for the file or directory at path (links followed);
// false when nothing is there. The real path of each directory is found
// once per process, so that the jars of one directory cost one query of
// the file system each.
bool HostIdentifyFile(const char* path, HostFileIdentity* identity);

// Identifies count files at once, as HostIdentifyFile does each: found[i]
// says whether identities[i] was filled. Many files are looked up by a
// few threads at once, so that a class path of thousands of jars costs a
// fraction of a query of the file system each.
void HostIdentifyFiles(const char* const* paths, int count, HostFileIdentity* identities, bool* found);

// ---- The cache's folder -----------------------------------------------------

struct HostDirectory;

// Opens the folder name in the user's own directory of caches (Linux:
// $XDG_CACHE_HOME, else $HOME/.cache; Windows: %LOCALAPPDATA%), made when
// missing (Linux: mode 0700), and checks it:
// - Linux: the folder and every folder above it (the components of its
//   real path) belong to the process's user or to root and are writable
//   by no one else, group included; a folder with the sticky bit (as
//   /tmp) may be, when the entry on the way through it belongs to the
//   user or to root. No folder is made inside one that another user
//   owns. The folder itself belongs to the user.
// - Windows: the folder is a directory, not a reparse point (a junction
//   or a link), and belongs to the process's user; the handle is kept
//   open without sharing its deletion, so that it cannot be renamed away
//   while the cache uses it.
// *path is set to the folder's full path (a new text) for the launch log
// and for the VM where the host has no other way to name a file in it.
// NULL with *why (a new text: the folder and what is wrong with it) when
// the folder cannot be used.
HostDirectory* HostOpenCacheDirectory(const char* name, char** path, char** why);

// The folder's full path, as HostOpenCacheDirectory gave it.
const char* HostDirectoryPath(HostDirectory* directory);

// The files of the folder, by their names (no separator in a name). None
// of them follows a link at the name (Linux: O_NOFOLLOW; Windows: the
// handle's final path must lie in the folder).

// Creates the file name with the length bytes given, readable and
// writable by its owner alone; false when something is there already or
// it cannot be made.
bool HostCreateFileIn(HostDirectory* directory, const char* name, const void* bytes, size_t length);

// Writes length bytes to name through a temporary name beside it, flushed
// to the disk before the rename (and the folder after it), so that name
// holds all of them or what it held before, even after a power cut.
bool HostWriteFileIn(HostDirectory* directory, const char* name, const void* bytes, size_t length);

// Reads the file name as HostReadWholeFile reads one (bytes, a limit that
// refuses).
HostReadResult HostReadFileIn(HostDirectory* directory, const char* name, uint64_t limit, ByteBuffer* contents);

// Renames from to to in the folder, replacing a file there (a read-only
// one too).
bool HostRenameFileIn(HostDirectory* directory, const char* from, const char* to);

// Removes the file name, a read-only one too; a missing file is no
// failure.
void HostDeleteFileIn(HostDirectory* directory, const char* name);

// Sets the file's modification time to now; false when it cannot.
bool HostTouchFileIn(HostDirectory* directory, const char* name);

// The seconds since the file name was last modified, never less than 0
// (a file dated in the future counts as just modified); false when
// nothing is there.
bool HostFileAgeIn(HostDirectory* directory, const char* name, int64_t* seconds);

// Calls onEntry once for every entry of the folder, as
// HostForEachDirectoryEntry does.
void HostForEachEntryIn(HostDirectory* directory, void (*onEntry)(const char* name, void* context), void* context);

// The path by which this process, and the builder and dump it starts
// (which get the folder too), name the file name in the folder for the
// VM: Linux "/proc/self/fd/<n>/<name>" through the folder's own handle,
// so that the VM reaches the very folder that was checked; Windows the
// folder's full path and the name. A new text.
char* HostPathInForVm(HostDirectory* directory, const char* name);

// ---- The archive ------------------------------------------------------------

struct HostKeptFile;

// Opens the file name of the folder for reading (never through a link)
// and keeps it open until the process ends, so that the file the VM maps
// is the one whose identity was checked: *identity is the open file's
// (its realPath NULL). NULL when it cannot be opened.
HostKeptFile* HostKeepFileIn(HostDirectory* directory, const char* name, HostFileIdentity* identity);

// The path to give the VM for the kept file: Linux "/proc/self/fd/<n>" of
// the kept handle; Windows the folder's full path and the name (the
// handle, open without sharing writes or deletion, keeps the file as it
// was checked). A new text.
char* HostKeptFilePath(HostKeptFile* file);

// Closes a kept file that will not be used.
void HostCloseKeptFile(HostKeptFile* file);

// Makes the file from read-only, flushes it to the disk, renames it to to
// (replacing a file there) and flushes the folder; *identity is the file's
// as it then is (its realPath NULL). False when any step fails: the file
// is then at from, or already at to when only its identity could not be
// read (an archive without a record, which the cache makes again).
bool HostSealFileIn(HostDirectory* directory, const char* from, const char* to, HostFileIdentity* identity);

// ---- A lock -----------------------------------------------------------------

struct HostFileLock;

// Takes the lock of the file name (created when missing), without
// waiting; NULL when another process holds it. It is released by
// HostReleaseLock, or when the process ends and no builder it handed the
// lock to (HostStartBuilder) runs any more.
HostFileLock* HostTryLockIn(HostDirectory* directory, const char* name);
void HostReleaseLock(HostFileLock* lock);

// ---- The builder and its dump -------------------------------------------------

// Starts this executable again, detached and at a low priority (Linux: a
// session of its own, nice; Windows: DETACHED_PROCESS, CREATE_NO_WINDOW,
// BELOW_NORMAL_PRIORITY_CLASS), no argument, with variable=1 in its
// environment and each of the variables of removed (NULL ends the list)
// taken out of it; its standard streams on the folder's file logName;
// inherited: the folder, the lock (which the builder then holds until it
// ends, however this process ends), and a pipe that carries the job's
// length bytes and then stays open until this process has ended, by
// which the builder learns of that end; nothing else. Sets *pid; false
// when it cannot be started.
bool HostStartBuilder(const char* variable, const char* const* removed, HostDirectory* directory,
                      const char* logName, HostFileLock* lock, const void* job, size_t length, unsigned long* pid);

// In a process started by HostStartBuilder or HostRunSelf: the job its
// parent wrote (appended to job) and the folder its parent passed. False
// when the process was not started so (no pipe, no folder of the parent's
// own): a mode the environment alone selected, which does nothing.
bool HostReceiveJob(ByteBuffer* job, HostDirectory** directory);

// In a process HostStartBuilder started: returns once the process that
// started it has ended, whatever way it ended.
void HostAwaitStarter(void);

// Whether the file this process writes its standard output to (the
// builder's log) has been removed since it was opened: the cache was
// cleared meanwhile.
bool HostOutputRemoved(void);

// Runs this executable with variable=1 in its environment and the
// variables of removed taken out, the folder and a pipe carrying the job's
// length bytes (closed after them) inherited, its standard streams on this
// process's standard output; and waits for it: its exit status, or -1
// when it could not be started.
int HostRunSelf(const char* variable, const char* const* removed, HostDirectory* directory, const void* job,
                size_t length);

#endif
