// Host services of the class-data cache on POSIX systems (Linux).
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "base/memory.h"
#include "base/text.h"
#include "platform/cachehost.h"
#include "platform/posix/hostshared.h"

extern char** environ;

// ---- File identities ------------------------------------------------------

// The directory last asked about, opened, and its real path: the jars of
// one directory (a wildcard's, the jars path) look it up once, not once
// each, and each of them costs one status query relative to it.
struct KnownDirectory {
    char* text;  // as the paths wrote it
    char* real;
    int descriptor;
};

static KnownDirectory known = {NULL, NULL, -1};

// Opens directory (length bytes of text) as the one last asked about;
// false when it cannot be.
static bool KnowDirectory(KnownDirectory* at, const char* directory, size_t length) {
    if (at->text != NULL && strlen(at->text) == length && memcmp(at->text, directory, length) == 0)
        return at->descriptor >= 0;
    free(at->text);
    free(at->real);
    if (at->descriptor >= 0) close(at->descriptor);
    at->text = CopyTextPart(directory, length);
    // An empty directory text is the root's: "/a.jar".
    at->real = realpath(length == 0 ? "/" : at->text, NULL);
    at->descriptor = at->real != NULL ? open(at->real, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    return at->descriptor >= 0;
}

static void ForgetDirectory(KnownDirectory* at) {
    free(at->text);
    free(at->real);
    if (at->descriptor >= 0) close(at->descriptor);
}

// The real path of the entry name of the known directory, which is no
// link: the directory's real path and the name.
static char* RealPathOfEntry(const KnownDirectory* at, const char* name) {
    size_t directoryLength = strcmp(at->real, "/") == 0 ? 0 : strlen(at->real);
    size_t nameLength = strlen(name);
    char* path = (char*)AllocOrExit(directoryLength + nameLength + 2);
    memcpy(path, at->real, directoryLength);
    path[directoryLength] = '/';
    memcpy(path + directoryLength + 1, name, nameLength + 1);
    return path;
}

static void FillIdentity(const struct stat* status, HostFileIdentity* identity) {
    identity->directory = S_ISDIR(status->st_mode);
    identity->size = (uint64_t)status->st_size;
    identity->modified = (int64_t)status->st_mtim.tv_sec * 1000000000 + status->st_mtim.tv_nsec;
    identity->changed = (int64_t)status->st_ctim.tv_sec * 1000000000 + status->st_ctim.tv_nsec;
    identity->volume = (uint64_t)status->st_dev;
    identity->index = (uint64_t)status->st_ino;
}

static bool IdentifyAt(KnownDirectory* at, const char* path, HostFileIdentity* identity) {
    const char* slash = strrchr(path, '/');
    const char* name = slash != NULL ? slash + 1 : path;
    struct stat status;
    // A plain entry of a directory: one query relative to the directory.
    const char* directory = slash != NULL ? path : ".";
    size_t directoryLength = slash != NULL ? (size_t)(slash - path) : 1;
    bool plain = name[0] != '\0' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0 &&
                 KnowDirectory(at, directory, directoryLength) &&
                 fstatat(at->descriptor, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(status.st_mode);
    if (plain) {
        identity->realPath = RealPathOfEntry(at, name);
    } else {
        if (stat(path, &status) != 0) return false;
        identity->realPath = realpath(path, NULL);
    }
    FillIdentity(&status, identity);
    return true;
}

bool HostIdentifyFile(const char* path, HostFileIdentity* identity) {
    return IdentifyAt(&known, path, identity);
}

// A share of the files of HostIdentifyFiles, for one thread.
struct IdentifyShare {
    const char* const* paths;
    HostFileIdentity* identities;
    bool* found;
    int begin, end;
};

static void* IdentifyShareOf(void* context) {
    IdentifyShare* share = (IdentifyShare*)context;
    KnownDirectory at = {NULL, NULL, -1};
    for (int i = share->begin; i < share->end; i++)
        share->found[i] = IdentifyAt(&at, share->paths[i], &share->identities[i]);
    ForgetDirectory(&at);
    return NULL;
}

// Below this many files one thread asks for all: a thread costs more
// than a few hundred queries.
enum { filesForThreads = 512, mostIdentifyThreads = 8 };

void HostIdentifyFiles(const char* const* paths, int count, HostFileIdentity* identities, bool* found) {
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    int threads = count < filesForThreads ? 1 : cores > mostIdentifyThreads ? mostIdentifyThreads : (int)cores;
    if (threads < 1) threads = 1;
    IdentifyShare shares[mostIdentifyThreads];
    pthread_t started[mostIdentifyThreads];
    bool running[mostIdentifyThreads] = {};
    for (int t = 0; t < threads; t++) {
        shares[t] = {paths, identities, found, (int)((int64_t)count * t / threads),
                     (int)((int64_t)count * (t + 1) / threads)};
        // The first share is this thread's own, and so is any whose
        // thread cannot be started.
        if (t > 0) running[t] = pthread_create(&started[t], NULL, IdentifyShareOf, &shares[t]) == 0;
    }
    IdentifyShareOf(&shares[0]);
    for (int t = 1; t < threads; t++) {
        if (running[t]) {
            pthread_join(started[t], NULL);
        } else {
            IdentifyShareOf(&shares[t]);
        }
    }
}

// ---- The cache's folder ---------------------------------------------------

struct HostDirectory {
    int descriptor;
    char* path;
};

// Whether a folder's owner may be trusted with what is below it: the
// process's user, or root.
static bool TrustedOwner(const struct stat* status) {
    return status->st_uid == geteuid() || status->st_uid == 0;
}

// The next component of a path from *position, a new text; NULL at the
// end.
static char* NextComponent(const char* path, size_t* position) {
    while (path[*position] == '/') (*position)++;
    if (path[*position] == '\0') return NULL;
    size_t start = *position;
    while (path[*position] != '\0' && path[*position] != '/') (*position)++;
    return CopyTextPart(path + start, *position - start);
}

static char* JoinPath(const char* directory, const char* name) {
    return FormatText("%s/%s", strcmp(directory, "/") == 0 ? "" : directory, name);
}

// Checks the folder just opened at path (status its own) against what it
// holds the way to: false with *why when another user could change what
// lies below it. last says whether it is the cache's folder itself, which
// must be the user's own, sticky or not.
static bool FolderTrusted(const char* path, const struct stat* status, bool last, char** why) {
    if (!S_ISDIR(status->st_mode)) {
        *why = FormatText("the directory %s is not a directory", path);
        return false;
    }
    if (last ? status->st_uid != geteuid() : !TrustedOwner(status)) {
        *why = FormatText("the directory %s belongs to another user", path);
        return false;
    }
    // A sticky folder (as /tmp) lets nobody rename or remove an entry
    // but its owner: the entry on the way is checked in its turn.
    bool sticky = !last && (status->st_mode & S_ISVTX) != 0;
    if ((status->st_mode & 022) != 0 && !sticky) {
        *why = FormatText("the directory %s may be written to by others than its owner", path);
        return false;
    }
    return true;
}

// Opens the folder name in the open folder parent (its path parentPath),
// never through a link; made when missing (mode 0700) when the parent is
// the user's own. -1 with *why when it is not there and cannot be.
static int OpenOrMakeFolder(int parent, const char* parentPath, const struct stat* parentStatus, const char* name,
                            const char* path, char** why) {
    int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0 || errno != ENOENT) {
        if (folder < 0)
            *why = errno == ENOTDIR || errno == ELOOP ? FormatText("the directory %s is not a directory", path)
                                                      : FormatText("the directory %s cannot be made", path);
        return folder;
    }
    if (parentStatus->st_uid != geteuid()) {
        *why = FormatText("the directory %s is missing, and %s belongs to another user", path, parentPath);
        return -1;
    }
    if (mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
        *why = FormatText("the directory %s cannot be made", path);
        return -1;
    }
    folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) *why = FormatText("the directory %s cannot be made", path);
    return folder;
}

HostDirectory* HostOpenCacheDirectory(const char* name, char** path, char** why) {
    *path = NULL;
    *why = NULL;
    const char* xdg = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    char* wanted = xdg != NULL && xdg[0] == '/'     ? JoinPath(xdg, name)
                   : home != NULL && home[0] == '/' ? FormatText("%s/.cache/%s", home, name)
                                                    : NULL;
    if (wanted == NULL) {
        *why = CopyText("no cache directory in the environment");
        return NULL;
    }
    // The longest part of the path that exists, its links resolved (a
    // ~/.cache that links to another disk is the user's choice); the
    // folders after it are made.
    ItemList<char*> missing = {NULL, 0, 0};
    char* prefix = CopyText(wanted);
    char* real = NULL;
    while ((real = realpath(prefix, NULL)) == NULL && errno == ENOENT) {
        const char* slash = strrchr(prefix, '/');
        if (slash == NULL || slash == prefix) break;
        *AppendNewItem(&missing) = CopyText(slash + 1);
        char* parent = CopyTextPart(prefix, (size_t)(slash - prefix));
        free(prefix);
        prefix = parent;
    }
    free(prefix);
    if (real == NULL) {
        // Nothing of it exists, or a file stands where a folder should.
        *why = FormatText("the directory %s cannot be made", wanted);
        free(wanted);
        for (size_t i = 0; i < missing.count; i++) free(missing.items[i]);
        FreeItemList(&missing);
        return NULL;
    }
    // From the root down, each folder opened relative to the one above it
    // and never through a link, so that what was checked is what is used.
    int folder = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char* at = CopyText("/");
    struct stat status;
    bool sound = folder >= 0 && fstat(folder, &status) == 0 && FolderTrusted(at, &status, false, why);
    size_t position = 0;
    for (char* component; sound && (component = NextComponent(real, &position)) != NULL;) {
        char* next = JoinPath(at, component);
        int inner = openat(folder, component, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) {
            // A file where a folder should be, or something moved it
            // meanwhile.
            *why = FormatText("the directory %s is not a directory", next);
            sound = false;
        } else {
            close(folder);
            folder = inner;
            bool last = missing.count == 0 && real[position] == '\0';
            sound = fstat(folder, &status) == 0 && FolderTrusted(next, &status, last, why);
        }
        free(at);
        at = next;
        free(component);
    }
    for (size_t i = missing.count; sound && i-- > 0;) {
        char* next = JoinPath(at, missing.items[i]);
        int inner = OpenOrMakeFolder(folder, at, &status, missing.items[i], next, why);
        sound = inner >= 0;
        if (sound) {
            close(folder);
            folder = inner;
            sound = fstat(folder, &status) == 0 && FolderTrusted(next, &status, i == 0, why);
        }
        free(at);
        at = next;
    }
    free(real);
    free(wanted);
    for (size_t i = 0; i < missing.count; i++) free(missing.items[i]);
    FreeItemList(&missing);
    if (!sound) {
        if (*why == NULL) *why = FormatText("the directory %s cannot be used", at);
        if (folder >= 0) close(folder);
        free(at);
        return NULL;
    }
    HostDirectory* directory = (HostDirectory*)AllocOrExit(sizeof(HostDirectory));
    directory->descriptor = folder;
    directory->path = at;
    *path = CopyText(at);
    return directory;
}

const char* HostDirectoryPath(HostDirectory* directory) {
    return directory->path;
}

bool HostCreateFileIn(HostDirectory* directory, const char* name, const void* bytes, size_t length) {
    int descriptor =
        openat(directory->descriptor, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) return false;
    bool written = WriteEveryByte(descriptor, bytes, length);
    written = close(descriptor) == 0 && written;
    if (!written) unlinkat(directory->descriptor, name, 0);
    return written;
}

bool HostWriteFileIn(HostDirectory* directory, const char* name, const void* bytes, size_t length) {
    char* temporary = FormatText("%s.%lu.tmp", name, (unsigned long)getpid());
    int descriptor =
        openat(directory->descriptor, temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool written = descriptor >= 0 && WriteEveryByte(descriptor, bytes, length) && fsync(descriptor) == 0;
    if (descriptor >= 0) written = close(descriptor) == 0 && written;
    written = written && renameat(directory->descriptor, temporary, directory->descriptor, name) == 0;
    if (written) fsync(directory->descriptor);
    if (!written) unlinkat(directory->descriptor, temporary, 0);
    free(temporary);
    return written;
}

HostReadResult HostReadFileIn(HostDirectory* directory, const char* name, uint64_t limit, ByteBuffer* contents) {
    int descriptor = openat(directory->descriptor, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return hostReadNotOpened;
    struct stat status;
    HostReadResult result = hostReadWhole;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        result = hostReadNotOpened;
    } else if ((uint64_t)status.st_size > limit) {
        result = hostReadTooLarge;
    } else {
        size_t start = contents->length;
        uint8_t chunk[65536];
        for (uint64_t total = 0;;) {
            ssize_t count = read(descriptor, chunk, sizeof chunk);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;
            total += (uint64_t)count;
            if (total > limit) {
                contents->length = start;
                result = hostReadTooLarge;
                break;
            }
            AppendBytes(contents, chunk, (size_t)count);
        }
    }
    close(descriptor);
    // The NUL behind the bytes, which the length does not count.
    AppendZeros(contents, 1);
    contents->length--;
    return result;
}

bool HostRenameFileIn(HostDirectory* directory, const char* from, const char* to) {
    return renameat(directory->descriptor, from, directory->descriptor, to) == 0;
}

void HostDeleteFileIn(HostDirectory* directory, const char* name) {
    unlinkat(directory->descriptor, name, 0);
}

bool HostTouchFileIn(HostDirectory* directory, const char* name) {
    return utimensat(directory->descriptor, name, NULL, AT_SYMLINK_NOFOLLOW) == 0;
}

bool HostFileAgeIn(HostDirectory* directory, const char* name, int64_t* seconds) {
    struct stat status;
    if (fstatat(directory->descriptor, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    int64_t age = (int64_t)time(NULL) - (int64_t)status.st_mtime;
    *seconds = age > 0 ? age : 0;
    return true;
}

void HostForEachEntryIn(HostDirectory* directory, void (*onEntry)(const char* name, void* context), void* context) {
    // A descriptor of its own, so that the listing starts at the first
    // entry whatever was listed before.
    int descriptor = openat(directory->descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    DIR* listing = fdopendir(descriptor);
    if (listing == NULL) {
        close(descriptor);
        return;
    }
    while (struct dirent* entry = readdir(listing))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) onEntry(entry->d_name, context);
    closedir(listing);
}

char* HostPathInForVm(HostDirectory* directory, const char* name) {
    return FormatText("/proc/self/fd/%d/%s", directory->descriptor, name);
}

// ---- The archive ----------------------------------------------------------

struct HostKeptFile {
    int descriptor;
};

HostKeptFile* HostKeepFileIn(HostDirectory* directory, const char* name, HostFileIdentity* identity) {
    int descriptor = openat(directory->descriptor, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return NULL;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return NULL;
    }
    identity->realPath = NULL;
    FillIdentity(&status, identity);
    HostKeptFile* file = (HostKeptFile*)AllocOrExit(sizeof(HostKeptFile));
    file->descriptor = descriptor;
    return file;
}

char* HostKeptFilePath(HostKeptFile* file) {
    return FormatText("/proc/self/fd/%d", file->descriptor);
}

void HostCloseKeptFile(HostKeptFile* file) {
    close(file->descriptor);
    free(file);
}

bool HostSealFileIn(HostDirectory* directory, const char* from, const char* to, HostFileIdentity* identity) {
    int descriptor = openat(directory->descriptor, from, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat status;
    bool sealed = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && fchmod(descriptor, 0400) == 0 &&
                  fsync(descriptor) == 0 &&
                  renameat(directory->descriptor, from, directory->descriptor, to) == 0;
    // The rename itself, on the disk before the record that names the
    // archive is written.
    if (sealed) sealed = fsync(directory->descriptor) == 0 && fstat(descriptor, &status) == 0;
    if (sealed) {
        identity->realPath = NULL;
        FillIdentity(&status, identity);
    }
    close(descriptor);
    return sealed;
}

// ---- A lock ---------------------------------------------------------------

struct HostFileLock {
    int descriptor;
};

HostFileLock* HostTryLockIn(HostDirectory* directory, const char* name) {
    int descriptor = openat(directory->descriptor, name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) return NULL;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return NULL;
    }
    HostFileLock* lock = (HostFileLock*)AllocOrExit(sizeof(HostFileLock));
    lock->descriptor = descriptor;
    return lock;
}

void HostReleaseLock(HostFileLock* lock) {
    close(lock->descriptor);
    free(lock);
}

// ---- The builder and its dump -----------------------------------------------

// Where a builder and a dump find what their parent gave them: the job's
// pipe (whose end of file, for a builder, also tells that the launch has
// ended), the cache's folder, and a builder's lock.
enum { jobDescriptor = 3, folderDescriptor = 4, lockDescriptor = 5 };

// The environment of a new process: this one's without variable and the
// variables of removed, then variable=1. Made before fork, as the child
// must not allocate.
static bool NamesVariable(const char* entry, const char* name) {
    size_t length = strlen(name);
    return strncmp(entry, name, length) == 0 && entry[length] == '=';
}

static char** ChildEnvironment(const char* variable, const char* const* removed) {
    size_t count = 0;
    while (environ[count] != NULL) count++;
    char** envp = (char**)AllocOrExit(sizeof(char*) * (count + 2));
    size_t k = 0;
    for (size_t i = 0; i < count; i++) {
        bool drop = NamesVariable(environ[i], variable);
        for (size_t r = 0; !drop && removed[r] != NULL; r++) drop = NamesVariable(environ[i], removed[r]);
        if (!drop) envp[k++] = environ[i];
    }
    envp[k++] = FormatText("%s=1", variable);
    envp[k] = NULL;
    return envp;
}

// Frees what ChildEnvironment made: the array and the one text it added.
static void FreeChildEnvironment(char** envp) {
    size_t count = 0;
    while (envp[count] != NULL) count++;
    free(envp[count - 1]);
    free(envp);
}

// A pipe holding the job, its length first, written whole before the
// child starts: the pipe is made large enough, so that the write neither
// waits for the child nor meets a child that died (SIGPIPE). false when
// the system gives no pipe that large.
static bool PipeWithJob(int ends[2], const void* job, size_t length) {
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    size_t needed = length + 4;
    bool room = needed <= 65536 || (needed <= (size_t)INT32_MAX && fcntl(ends[1], F_SETPIPE_SZ, (int)needed) >= 0 &&
                                    (size_t)fcntl(ends[1], F_GETPIPE_SZ) >= needed);
    uint8_t header[4];
    WriteLe32(header, (uint32_t)length);
    if (room && WriteEveryByte(ends[1], header, 4) && WriteEveryByte(ends[1], job, length)) return true;
    close(ends[0]);
    close(ends[1]);
    return false;
}

// A descriptor moved above those a child's are put at, so that each dup2
// of the child makes a new descriptor, one that stays open across exec.
static int MoveHigh(int descriptor) {
    if (descriptor < 0) return -1;
    int high = fcntl(descriptor, F_DUPFD_CLOEXEC, 10);
    close(descriptor);
    return high;
}

// In the child, between fork and exec (nothing that allocates): its
// standard streams, the descriptors it is given at their places, nothing
// else of the parent's.
static void PlaceDescriptors(int output, int jobPipe, int folder, int lock) {
    int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup2(input >= 0 ? input : output, 0);
    dup2(output, 1);
    dup2(output, 2);
    dup2(jobPipe, jobDescriptor);
    dup2(folder, folderDescriptor);
    int last = folderDescriptor;
    if (lock >= 0) {
        dup2(lock, lockDescriptor);
        last = lockDescriptor;
    }
    if (syscall(SYS_close_range, last + 1, ~0U, 0) != 0)
        for (int fd = last + 1; fd < 65536; fd++) close(fd);
}

bool HostStartBuilder(const char* variable, const char* const* removed, HostDirectory* directory,
                      const char* logName, HostFileLock* lock, const void* job, size_t length, unsigned long* pid) {
    int log = MoveHigh(openat(directory->descriptor, logName, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW));
    int ends[2] = {-1, -1};
    if (log < 0 || !PipeWithJob(ends, job, length)) {
        if (log >= 0) close(log);
        return false;
    }
    ends[0] = MoveHigh(ends[0]);
    int folder = MoveHigh(fcntl(directory->descriptor, F_DUPFD_CLOEXEC, 10));
    int held = lock != NULL ? MoveHigh(fcntl(lock->descriptor, F_DUPFD_CLOEXEC, 10)) : -1;
    char** envp = ChildEnvironment(variable, removed);
    char* argv[] = {(char*)"launcher-class-data-builder", NULL};
    pid_t child = ends[0] >= 0 && folder >= 0 && (lock == NULL || held >= 0) ? fork() : -1;
    if (child == 0) {
        setsid();
        setpriority(PRIO_PROCESS, 0, 10);
        PlaceDescriptors(log, ends[0], folder, held);
        execve(ownImageLink, argv, envp);
        _exit(127);
    }
    int given[] = {ends[0], log, folder, held};
    for (int descriptor : given)
        if (descriptor >= 0) close(descriptor);
    FreeChildEnvironment(envp);
    if (child < 0) {
        close(ends[1]);
        return false;
    }
    // The write end stays open, unseen by any process this one starts
    // (close-on-exec), until this process ends: the builder's sign.
    *pid = (unsigned long)child;
    return true;
}

// Reads exactly count bytes from the descriptor; false at an early end.
static bool ReadExactly(int descriptor, void* bytes, size_t count) {
    for (size_t done = 0; done < count;) {
        ssize_t got = read(descriptor, (uint8_t*)bytes + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += (size_t)got;
    }
    return true;
}

bool HostReceiveJob(ByteBuffer* job, HostDirectory** directory) {
    struct stat pipeStatus, folderStatus;
    if (fstat(jobDescriptor, &pipeStatus) != 0 || !S_ISFIFO(pipeStatus.st_mode) ||
        fstat(folderDescriptor, &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode))
        return false;
    fcntl(jobDescriptor, F_SETFD, FD_CLOEXEC);
    fcntl(folderDescriptor, F_SETFD, FD_CLOEXEC);
    fcntl(lockDescriptor, F_SETFD, FD_CLOEXEC);
    uint8_t header[4];
    if (!ReadExactly(jobDescriptor, header, 4)) return false;
    size_t length = ReadLe32(header);
    size_t start = job->length;
    AppendZeros(job, length);
    if (!ReadExactly(jobDescriptor, job->bytes + start, length)) return false;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", (int)folderDescriptor);
    char* path = realpath(link, NULL);
    HostDirectory* folder = (HostDirectory*)AllocOrExit(sizeof(HostDirectory));
    folder->descriptor = folderDescriptor;
    folder->path = path != NULL ? path : CopyText(link);
    *directory = folder;
    return true;
}

void HostAwaitStarter(void) {
    char byte;
    for (;;) {
        ssize_t got = read(jobDescriptor, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR)) break;
    }
}

bool HostOutputRemoved(void) {
    struct stat status;
    return fstat(1, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 0;
}

int HostRunSelf(const char* variable, const char* const* removed, HostDirectory* directory, const void* job,
                size_t length) {
    int ends[2];
    if (!PipeWithJob(ends, job, length)) return -1;
    ends[0] = MoveHigh(ends[0]);
    int output = MoveHigh(fcntl(1, F_DUPFD_CLOEXEC, 10));
    int folder = MoveHigh(fcntl(directory->descriptor, F_DUPFD_CLOEXEC, 10));
    char** envp = ChildEnvironment(variable, removed);
    char* argv[] = {(char*)"launcher-class-data-dump", NULL};
    pid_t child = ends[0] >= 0 && output >= 0 && folder >= 0 ? fork() : -1;
    if (child == 0) {
        PlaceDescriptors(output, ends[0], folder, -1);
        execve(ownImageLink, argv, envp);
        _exit(127);
    }
    int given[] = {ends[0], ends[1], output, folder};
    for (int descriptor : given)
        if (descriptor >= 0) close(descriptor);
    FreeChildEnvironment(envp);
    if (child < 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
