// Host services of the class-data cache on POSIX systems (Linux).
#include <errno.h>
#include <fcntl.h>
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

bool HostIdentifyFile(const char* path, HostFileIdentity* identity) {
    struct stat status;
    if (stat(path, &status) != 0) return false;
    identity->realPath = realpath(path, NULL);
    identity->directory = S_ISDIR(status.st_mode);
    identity->size = (uint64_t)status.st_size;
    identity->modified = (int64_t)status.st_mtim.tv_sec * 1000000000 + status.st_mtim.tv_nsec;
    identity->changed = (int64_t)status.st_ctim.tv_sec * 1000000000 + status.st_ctim.tv_nsec;
    identity->volume = (uint64_t)status.st_dev;
    identity->index = (uint64_t)status.st_ino;
    return true;
}

char* HostUserCacheDirectory(void) {
    const char* xdg = getenv("XDG_CACHE_HOME");
    if (xdg != NULL && xdg[0] == '/') return CopyText(xdg);
    const char* home = getenv("HOME");
    if (home == NULL || home[0] != '/') return NULL;
    char* cache = FormatText("%s/.cache", home);
    // ~/.cache is the user's own: made as the directory of every cache.
    if (mkdir(cache, 0700) != 0 && errno != EEXIST) {
        free(cache);
        return NULL;
    }
    return cache;
}

bool HostMakePrivateDirectory(const char* path) {
    if (mkdir(path, 0700) == 0) return true;
    // One that was there must be the user's own, a directory and not a
    // link, that nobody else can write to: the VM maps what it holds.
    struct stat status;
    return errno == EEXIST && lstat(path, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & 022) == 0;
}

bool HostCreateFileExclusively(const char* path) {
    int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) return false;
    close(descriptor);
    return true;
}

bool HostWriteFileWhole(const char* path, const void* bytes, size_t length) {
    char* temporary = FormatText("%s.%lu.tmp", path, (unsigned long)getpid());
    int descriptor = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool written = descriptor >= 0 && WriteEveryByte(descriptor, bytes, length);
    if (descriptor >= 0) written = close(descriptor) == 0 && written;
    written = written && rename(temporary, path) == 0;
    if (!written) unlink(temporary);
    free(temporary);
    return written;
}

bool HostRenameFile(const char* from, const char* to) {
    return rename(from, to) == 0;
}

void HostDeleteFile(const char* path) {
    unlink(path);
}

bool HostTouchFile(const char* path) {
    return utimensat(AT_FDCWD, path, NULL, 0) == 0;
}

bool HostFileAge(const char* path, int64_t* seconds) {
    struct stat status;
    if (stat(path, &status) != 0) return false;
    *seconds = (int64_t)time(NULL) - (int64_t)status.st_mtime;
    return true;
}

struct HostFileLock {
    int descriptor;
};

HostFileLock* HostTryLock(const char* path) {
    int descriptor = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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

// The environment variable a builder finds the read end of its starter's
// pipe in: it reads end of file once every writer, the starter, has ended.
static const char* const starterVariable = "JPIF_CLASS_DATA_STARTER";

// The environment of a new process: this one's, variable=value added (or
// put in place of the one of that name), the starter's pipe named when
// starterFd is not -1. Made before fork, as the child must not allocate.
static char** ChildEnvironment(const char* variable, const char* value, int starterFd) {
    size_t count = 0;
    while (environ[count] != NULL) count++;
    char** envp = (char**)AllocOrExit(sizeof(char*) * (count + 3));
    size_t k = 0;
    size_t nameLength = strlen(variable);
    for (size_t i = 0; i < count; i++) {
        bool same = strncmp(environ[i], variable, nameLength) == 0 && environ[i][nameLength] == '=';
        bool starter = strncmp(environ[i], starterVariable, strlen(starterVariable)) == 0 &&
                       environ[i][strlen(starterVariable)] == '=';
        if (!same && !starter) envp[k++] = environ[i];
    }
    envp[k++] = FormatText("%s=%s", variable, value);
    if (starterFd >= 0) envp[k++] = FormatText("%s=%d", starterVariable, starterFd);
    envp[k] = NULL;
    return envp;
}

// Frees what ChildEnvironment made: the array and the texts it added
// last.
static void FreeChildEnvironment(char** envp, int added) {
    size_t count = 0;
    while (envp[count] != NULL) count++;
    for (size_t i = count - (size_t)added; i < count; i++) free(envp[i]);
    free(envp);
}

bool HostStartBuilder(const char* variable, const char* value, const char* logPath, unsigned long* pid) {
    int log = open(logPath, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (log < 0) return false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        close(log);
        return false;
    }
    // Both above the standard streams and the pipe's place in the builder,
    // so that each dup2 below makes a new descriptor, one that stays open
    // across exec.
    const int starterFd = 3;
    int high = fcntl(log, F_DUPFD_CLOEXEC, 10);
    close(log);
    log = high;
    high = fcntl(ends[0], F_DUPFD_CLOEXEC, 10);
    close(ends[0]);
    ends[0] = high;
    if (log < 0 || ends[0] < 0) {
        if (log >= 0) close(log);
        if (ends[0] >= 0) close(ends[0]);
        close(ends[1]);
        return false;
    }
    char** envp = ChildEnvironment(variable, value, starterFd);
    char* argv[] = {(char*)"launcher-class-data-builder", NULL};
    pid_t child = fork();
    if (child == 0) {
        // Only what is safe between fork and exec: no allocation.
        setsid();
        setpriority(PRIO_PROCESS, 0, 10);
        int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
        dup2(input >= 0 ? input : log, 0);
        dup2(log, 1);
        dup2(log, 2);
        dup2(ends[0], starterFd);
        // Nothing else of the starter's reaches the builder.
        if (syscall(SYS_close_range, starterFd + 1, ~0U, 0) != 0)
            for (int fd = starterFd + 1; fd < 65536; fd++) close(fd);
        execve(ownImageLink, argv, envp);
        _exit(127);
    }
    close(ends[0]);
    close(log);
    FreeChildEnvironment(envp, 2);
    if (child < 0) {
        close(ends[1]);
        return false;
    }
    // The write end stays open, unseen by any process this one starts
    // (close-on-exec), until this process ends.
    *pid = (unsigned long)child;
    return true;
}

void HostAwaitStarter(void) {
    const char* text = getenv(starterVariable);
    if (text == NULL) return;
    int fd = atoi(text);
    char byte;
    for (;;) {
        ssize_t got = read(fd, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR)) break;
    }
    close(fd);
}

int HostRunSelf(const char* variable, const char* value) {
    char** envp = ChildEnvironment(variable, value, -1);
    char* argv[] = {(char*)"launcher-class-data-dump", NULL};
    pid_t child = fork();
    if (child == 0) {
        execve(ownImageLink, argv, envp);
        _exit(127);
    }
    FreeChildEnvironment(envp, 1);
    if (child < 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
