// Host services of POSIX systems (Linux): the executable's path from
// /proc/self/exe, dlopen for the VM library, no registry, and message boxes
// written to the standard error stream.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <locale.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "base/memory.h"
#include "base/text.h"
#include "platform/host.h"
#include "platform/posix/hostshared.h"

// ---- The process's start -----------------------------------------------

void HostStartProcess(void) {
    // Texts are in the system's character set, as the user's locale says.
    setlocale(LC_ALL, "");
}

// ---- Texts and code pages -----------------------------------------------

// Texts pass to the VM as the bytes they are; the VM reads them by the
// locale it runs in, which no check made here could know for every run.
unsigned HostCodePage(void) {
    return 0;
}

bool HostTextInCodePage(const char*, size_t) {
    return true;
}

size_t HostPathLength(const char* path) {
    return strlen(path);
}

// ---- The running executable -------------------------------------------

// The launcher's own file, read through ownImageLink, opened once.
const char* const ownImageLink = "/proc/self/exe";
static HostFile* ownImage;
static bool ownImageAsked;

// What the link's text ends with when the image's file was unlinked or
// replaced.
static const char* const deletedSuffix = " (deleted)";

// Whether the running image's file has no link left (it was removed, or a
// rename put another file at its path).
static bool OwnImageUnlinked(void) {
    struct stat status;
    return stat(ownImageLink, &status) == 0 && status.st_nlink == 0;
}

size_t HostExecutablePath(char* buffer, size_t size) {
    ssize_t length = readlink(ownImageLink, buffer, size);
    if (length <= 0) return 0;
    if ((size_t)length >= size) return size;  // possibly cut: ask again
    buffer[length] = '\0';
    // The path the image was started by: the kernel marks a file that lost
    // its last link, and only then is the mark no part of the name.
    size_t suffix = strlen(deletedSuffix);
    if ((size_t)length > suffix && strcmp(buffer + length - suffix, deletedSuffix) == 0 && OwnImageUnlinked()) {
        length -= (ssize_t)suffix;
        buffer[length] = '\0';
    }
    return (size_t)length;
}

// Linux paths are bytes: no code page converts them, so every path can be
// written.
bool HostExecutablePathInCodePage(char**) {
    return true;
}

HostFile* HostOwnExecutable(void) {
    if (!ownImageAsked) {
        ownImage = HostOpenFile(ownImageLink);
        ownImageAsked = true;
    }
    return ownImage;
}

bool HostOwnExecutableSize(uint64_t* size) {
    // An executable that may be run but not read still has a size.
    struct stat status;
    if (stat(ownImageLink, &status) != 0) return false;
    *size = (uint64_t)status.st_size;
    return true;
}

const char* HostRunningImagePath(const char* executablePath) {
    struct stat image, atPath;
    if (stat(ownImageLink, &image) != 0) return NULL;  // no /proc: the path as it is
    if (stat(executablePath, &atPath) == 0 && atPath.st_dev == image.st_dev && atPath.st_ino == image.st_ino)
        return NULL;
    return FormatText("/proc/%lu/exe", (unsigned long)getpid());
}

// An ELF executable of this launcher holds no data records.
const void* HostOwnRecord(const char*, size_t*) {
    return NULL;
}

// ---- Files and directories --------------------------------------------

bool HostPathExists(const char* path, HostPathReach reach) {
    (void)reach;  // Linux has one limit for every caller
    struct stat status;
    return stat(path, &status) == 0;
}

bool HostIsFullPath(const char* path) {
    return path[0] == '/';
}

// Why the last file that did not open for reading did not: NULL when
// nothing is at its path.
static const char* openRefusal;

// What a file that is not a regular one is, for the refusal.
static const char* FileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory, not a regular file";
    if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
    if (S_ISCHR(mode)) return "a character device, not a regular file";
    if (S_ISBLK(mode)) return "a block device, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}

// Opens path for reading and keeps it only when it is a regular file. The
// open does not wait: a FIFO without a writer, or a device, would hold the
// launch forever; it is refused instead.
static int OpenRegularFile(const char* path) {
    int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        openRefusal = errno == ENOENT || errno == ENOTDIR ? NULL : strerror(errno);
        return -1;
    }
    struct stat status;
    bool examined = fstat(descriptor, &status) == 0;
    if (!examined || !S_ISREG(status.st_mode)) {
        openRefusal = examined ? FileKind(status.st_mode) : strerror(errno);
        close(descriptor);
        return -1;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

const char* HostOpenRefusal(void) {
    return openRefusal;
}

// Text files read as Windows reads them in text mode, so that the same
// jpif and jvm.cfg files give the same rows on both hosts.
struct HostTextFile {
    FILE* stream;
    bool ended;  // a byte 0x1A was met
};

HostTextFile* HostOpenTextFile(const char* path) {
    int descriptor = OpenRegularFile(path);
    if (descriptor < 0) return NULL;
    FILE* stream = fdopen(descriptor, "r");
    if (stream == NULL) {
        openRefusal = strerror(errno);
        close(descriptor);
        return NULL;
    }
    HostTextFile* file = (HostTextFile*)AllocOrExit(sizeof(HostTextFile));
    file->stream = stream;
    file->ended = false;
    return file;
}

int HostReadTextByte(HostTextFile* file) {
    if (file->ended) return -1;
    int c = getc(file->stream);
    if (c == '\r') {
        int next = getc(file->stream);
        if (next == '\n') return '\n';
        if (next != EOF) ungetc(next, file->stream);
        return '\r';
    }
    if (c == 0x1A) {
        file->ended = true;
        return -1;
    }
    return c == EOF ? -1 : c;
}

size_t HostReadText(HostTextFile* file, char* buffer, size_t size) {
    size_t count = 0;
    int c;
    while (count < size && (c = HostReadTextByte(file)) >= 0) buffer[count++] = (char)c;
    return count;
}

void HostCloseTextFile(HostTextFile* file) {
    fclose(file->stream);
    free(file);
}

struct HostFile {
    int descriptor;
};

HostFile* HostOpenFile(const char* path) {
    int descriptor = OpenRegularFile(path);
    if (descriptor < 0) return NULL;
    HostFile* file = (HostFile*)AllocOrExit(sizeof(HostFile));
    file->descriptor = descriptor;
    return file;
}

size_t HostReadFileAt(HostFile* file, uint64_t offset, void* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t read = pread(file->descriptor, (char*)buffer + done, size - done, (off_t)(offset + done));
        if (read <= 0) break;
        done += (size_t)read;
    }
    return done;
}

uint64_t HostFileLength(HostFile* file) {
    struct stat status;
    return fstat(file->descriptor, &status) == 0 ? (uint64_t)status.st_size : 0;
}

void HostCloseFile(HostFile* file) {
    close(file->descriptor);
    free(file);
}

bool WriteEveryByte(int descriptor, const void* bytes, size_t length) {
    for (size_t done = 0; done < length;) {
        ssize_t written = write(descriptor, (const char*)bytes + done, length - done);
        if (written <= 0) return false;
        done += (size_t)written;
    }
    return true;
}

static bool IsJarName(const char* name) {
    size_t length = strlen(name);
    return length >= 4 && strcmp(name + length - 4, ".jar") == 0;
}

// Directory order is arbitrary on POSIX file systems; ascending byte order
// of the names makes the jars path the same on every machine.
void HostForEachJar(const char* directory, void (*onJar)(const char* name, void* context),
                    void* context) {
    DIR* dir = opendir(directory);
    if (dir == NULL) return;
    size_t count = 0, capacity = 0;
    char** names = NULL;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        if (!IsJarName(entry->d_name)) continue;
        GrowItems(&names, count, count + 1, &capacity, (size_t)64);
        names[count++] = CopyText(entry->d_name);
    }
    closedir(dir);
    if (count > 1) qsort(names, count, sizeof(char*), CompareTextItems);
    for (size_t i = 0; i < count; i++) {
        onJar(names[i], context);
        free(names[i]);
    }
    free(names);
}

void HostForEachDirectoryEntry(const char* directory, void (*onEntry)(const char* name, void* context),
                               void* context) {
    // opendir opens directories only: a FIFO or a device at the path is
    // refused at once, without waiting.
    DIR* dir = opendir(directory);
    if (dir == NULL) return;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        onEntry(entry->d_name, context);
    }
    closedir(dir);
}

// ---- Registry ---------------------------------------------------------

// There is no registry: every key fails to open.
HostRegistryKey* HostOpenRegistryKey(HostRegistryKey*, const char*) {
    return NULL;
}

bool HostQueryRegistryValue(HostRegistryKey*, const char*, bool*, void*, unsigned long*) {
    return false;
}

void HostCloseRegistryKey(HostRegistryKey*) {}

HostRegistryKey* HostOpenRegistryRootKey(HostRegistryRoot, const char*) {
    return NULL;
}

void HostForEachRegistrySubkey(HostRegistryKey*, void (*)(const char*, void*), void*) {}

// ---- Installed runtimes -----------------------------------------------

// Where Debian's packages install Java runtimes. The environment variable
// _JAVA_LAUNCHER_RUNTIMES_DIR names another directory in its place (the
// tests' fixture roots); an elevated process does not read it.
static const char* InstalledRuntimesDir(void) {
    const char* dir = HostProcessIsElevated() ? NULL : getenv("_JAVA_LAUNCHER_RUNTIMES_DIR");
    return dir != NULL && dir[0] == '/' ? dir : "/usr/lib/jvm";
}

void HostForEachInstalledRuntime(void (*onDirectory)(const char* path, void* context), void* context) {
    const char* root = InstalledRuntimesDir();
    DIR* dir = opendir(root);
    if (dir == NULL) return;
    size_t count = 0, capacity = 0;
    char** paths = NULL;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        if (entry->d_name[0] == '.') continue;
        char* path = FormatText("%s/%s", root, entry->d_name);
        char* real = realpath(path, NULL);
        free(path);
        struct stat status;
        if (real == NULL) continue;
        if (stat(real, &status) != 0 || !S_ISDIR(status.st_mode)) {
            free(real);
            continue;
        }
        GrowItems(&paths, count, count + 1, &capacity, (size_t)16);
        paths[count++] = CopyText(real);
        free(real);
    }
    closedir(dir);
    // Sorted, a directory reached through several links is listed once.
    if (count > 1) qsort(paths, count, sizeof(char*), CompareTextItems);
    for (size_t i = 0; i < count; i++) {
        if (i == 0 || strcmp(paths[i], paths[i - 1]) != 0) onDirectory(paths[i], context);
    }
    for (size_t i = 0; i < count; i++) free(paths[i]);
    free(paths);
}

// ---- The process ------------------------------------------------------

bool HostSecureExecution(void) {
    // The kernel's own word: set for set-user-id and set-group-id programs,
    // file capabilities and a security module's transition alike.
    return getauxval(AT_SECURE) != 0;
}

bool HostProcessIsElevated(void) {
    return HostSecureExecution();
}

// ---- Threads ----------------------------------------------------------

// A Java thread's stack on 64-bit Linux when no -Xss says otherwise.
enum { defaultThreadStackSize = 1 << 20 };

size_t HostDefaultThreadStackSize(void) {
    return defaultThreadStackSize;
}

struct ThreadStart {
    void (*run)(void* context);
    void* context;
};

static void* StartThread(void* start) {
    ThreadStart* thread = (ThreadStart*)start;
    thread->run(thread->context);
    return NULL;
}

bool HostRunOnNewThread(size_t stackSize, void (*run)(void* context), void* context, const char** error) {
    // The C library takes no stack below its least, and whole pages only.
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    if (stackSize < (size_t)PTHREAD_STACK_MIN) stackSize = (size_t)PTHREAD_STACK_MIN;
    if (page > 0 && stackSize % page != 0) stackSize += page - stackSize % page;
    ThreadStart start = {run, context};
    pthread_attr_t attributes;
    int result = pthread_attr_init(&attributes);
    if (result == 0) {
        result = pthread_attr_setstacksize(&attributes, stackSize);
        pthread_t thread;
        if (result == 0) result = pthread_create(&thread, &attributes, StartThread, &start);
        pthread_attr_destroy(&attributes);
        if (result == 0) {
            pthread_join(thread, NULL);
            return true;
        }
    }
    *error = strerror(result);
    return false;
}

// ---- Libraries --------------------------------------------------------

// The loader's word on the last library that did not load, read at once.
static char* loadErrorText;

void* HostLoadLibrary(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    if (library == NULL) {
        const char* error = dlerror();
        free(loadErrorText);
        loadErrorText = CopyText(error != NULL ? error : "");
    }
    return library;
}

// dlopen sets no error code, only its text.
int HostLoadError(const char** text) {
    *text = loadErrorText != NULL ? loadErrorText : "";
    return 0;
}

// dlerror's text names the library that is missing itself.
HostImportFailure HostLoadImportFailure(void) {
    return hostImportsNotBlamed;
}

bool HostLibraryAtHand(const char* name) {
    void* library = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
    if (library == NULL) return false;
    dlclose(library);
    return true;
}

void* HostFindSymbol(void* library, const char* name) {
    return dlsym(library, name);
}

char* HostLoadedLibraryPath(void* library, const char* path) {
    (void)library;
    return CopyText(path);
}

// ---- User interface ---------------------------------------------------

// One write, so that the message cannot be torn apart by other output.
void HostShowMessageBox(const char* text, const char* title) {
    char* line = FormatText("%s: %s\n", title, text);
    WriteEveryByte(2, line, strlen(line));
    free(line);
}

// ---- The launch log ---------------------------------------------------

struct HostLogFile {
    int descriptor;
};

HostLogFile* HostOpenLogFile(const char* path) {
    // Like a file read, the log does not wait for a FIFO's reader, and
    // only a regular file takes it: a terminal or another device is no log.
    int descriptor = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (descriptor < 0) return NULL;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return NULL;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    HostLogFile* log = (HostLogFile*)AllocOrExit(sizeof(HostLogFile));
    log->descriptor = descriptor;
    return log;
}

void HostWriteLogFile(HostLogFile* log, const char* bytes, size_t length) {
    ssize_t written = write(log->descriptor, bytes, length);
    (void)written;
}

unsigned long HostProcessId(void) {
    return (unsigned long)getpid();
}

uint64_t HostMillisecondClock(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000 + (uint64_t)now.tv_nsec / 1000000;
}

// ---- Timer ------------------------------------------------------------

bool HostQueryTimerFrequency(int64_t* ticksPerSecond) {
    *ticksPerSecond = 1000000000;
    return true;
}

int64_t HostQueryTimer(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}
