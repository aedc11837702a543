// Host services of the class-data cache, beyond those of host.h: what
// identifies a file, a private directory, files written whole or not at
// all, a lock, and this executable started again in the builder's modes.
// Each host implements them in cachehost.cpp beside its host.cpp.
#ifndef CACHEHOST_H
#define CACHEHOST_H

#include <stddef.h>
#include <stdint.h>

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

// Fills *identity for the file or directory at path; false when nothing
// is there.
bool HostIdentifyFile(const char* path, HostFileIdentity* identity);

// The user's own directory of caches (Linux: $XDG_CACHE_HOME, else
// $HOME/.cache; Windows: %LOCALAPPDATA%), a new text; NULL when the
// environment names none (or only a relative path).
char* HostUserCacheDirectory(void);

// True when path is a directory, made now when missing (Linux: mode 0700);
// its parent must exist.
bool HostMakePrivateDirectory(const char* path);

// Creates an empty file at path, readable and writable by its owner alone;
// false when something is there already or it cannot be made.
bool HostCreateFileExclusively(const char* path);

// Writes length bytes to path through a temporary name beside it and a
// rename, so that path holds all of them or what it held before.
bool HostWriteFileWhole(const char* path, const void* bytes, size_t length);

// Renames from to to, replacing a file there (a read-only one too).
bool HostRenameFile(const char* from, const char* to);

// Removes the file at path, a read-only one too; a missing file is no
// failure.
void HostDeleteFile(const char* path);

// Sets the file's modification time to now; false when it cannot.
bool HostTouchFile(const char* path);

// The seconds since the file at path was last modified; false when
// nothing is there.
bool HostFileAge(const char* path, int64_t* seconds);

struct HostFileLock;

// Takes the lock of the file at path (created when missing), without
// waiting; NULL when another process holds it. It is released by
// HostReleaseLock or when the process ends.
HostFileLock* HostTryLock(const char* path);
void HostReleaseLock(HostFileLock* lock);

// Starts this executable again, detached and at a low priority (Linux:
// a session of its own, nice; Windows: DETACHED_PROCESS, CREATE_NO_WINDOW,
// BELOW_NORMAL_PRIORITY_CLASS), with variable=value in its environment,
// its standard streams on logPath, and nothing else inherited but the means
// by which it learns that this process has ended (HostAwaitStarter). No
// argument goes with it. Sets *pid; false when it cannot be started.
bool HostStartBuilder(const char* variable, const char* value, const char* logPath, unsigned long* pid);

// In a process HostStartBuilder started: returns once the process that
// started it has ended, whatever way it ended.
void HostAwaitStarter(void);

// Runs this executable with variable=value in its environment and its
// standard streams on the open log (inherited), and waits for it: its exit
// status, or -1 when it could not be started.
int HostRunSelf(const char* variable, const char* value);

#endif
