// Host services of POSIX systems (Linux): the executable's path from
// /proc/self/exe, dlopen for the VM library, no registry, and message boxes
// written to the standard error stream.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "base/memory.h"
#include "base/text.h"
#include "platform/host.h"

// ---- The process's start -----------------------------------------------

void HostStartProcess(void) {
    // Texts are in the system's character set, as the user's locale says.
    setlocale(LC_ALL, "");
}

// ---- The running executable -------------------------------------------

size_t HostExecutablePath(char* buffer, size_t size) {
    ssize_t length = readlink("/proc/self/exe", buffer, size);
    if (length <= 0) return 0;
    if ((size_t)length >= size) return size;  // possibly cut: ask again
    buffer[length] = '\0';
    return (size_t)length;
}

uint32_t HostFileSize32(const char* path) {
    struct stat status;
    if (stat(path, &status) != 0) return 0xFFFFFFFFu;
    return (uint32_t)status.st_size;
}

// An ELF executable of this launcher holds no data records.
const void* HostOwnRecord(const char*, size_t*) {
    return NULL;
}

// ---- Files and directories --------------------------------------------

bool HostPathExists(const char* path) {
    struct stat status;
    return stat(path, &status) == 0;
}

bool HostIsFullPath(const char* path) {
    return path[0] == '/';
}

// Text files read as Windows reads them in text mode, so that the same
// jpif and jvm.cfg files give the same rows on both hosts.
struct HostTextFile {
    FILE* stream;
    bool ended;  // a byte 0x1A was met
};

HostTextFile* HostOpenTextFile(const char* path) {
    FILE* stream = fopen(path, "r");
    if (stream == NULL) return NULL;
    struct stat status;
    if (fstat(fileno(stream), &status) != 0 || S_ISDIR(status.st_mode)) {
        fclose(stream);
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
    int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return NULL;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(descriptor);
        return NULL;
    }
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

static bool IsJarName(const char* name) {
    size_t length = strlen(name);
    return length >= 4 && strcmp(name + length - 4, ".jar") == 0;
}

static int CompareNames(const void* a, const void* b) {
    return strcmp(*(char* const*)a, *(char* const*)b);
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
    if (count > 1) qsort(names, count, sizeof(char*), CompareNames);
    for (size_t i = 0; i < count; i++) {
        onJar(names[i], context);
        free(names[i]);
    }
    free(names);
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
    if (count > 1) qsort(paths, count, sizeof(char*), CompareNames);
    for (size_t i = 0; i < count; i++) {
        if (i == 0 || strcmp(paths[i], paths[i - 1]) != 0) onDirectory(paths[i], context);
    }
    for (size_t i = 0; i < count; i++) free(paths[i]);
    free(paths);
}

// ---- The process ------------------------------------------------------

bool HostProcessIsElevated(void) {
    return getuid() != geteuid();
}

// ---- Libraries --------------------------------------------------------

// The path the VM library was loaded from: its non-standard options file
// lies beside it.
static char* loadedLibraryPath;

// The loader's word on the last library that did not load, read at once.
static char* loadErrorText;

void* HostLoadLibrary(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    if (library != NULL) {
        loadedLibraryPath = CopyText(path);
    } else {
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

void* HostFindSymbol(void* library, const char* name) {
    return dlsym(library, name);
}

size_t HostLoadedVmLibraryPath(char* buffer, size_t size) {
    if (loadedLibraryPath == NULL) return 0;
    size_t length = strlen(loadedLibraryPath);
    if (length >= size) return size;
    memcpy(buffer, loadedLibraryPath, length + 1);
    return length;
}

// ---- User interface ---------------------------------------------------

// One write, so that the message cannot be torn apart by other output.
void HostShowMessageBox(const char* text, const char* title) {
    char* line = FormatText("%s: %s\n", title, text);
    size_t length = strlen(line);
    for (size_t done = 0; done < length;) {
        ssize_t written = write(2, line + done, length - done);
        if (written <= 0) break;
        done += (size_t)written;
    }
    free(line);
}

// ---- The launch log ---------------------------------------------------

struct HostLogFile {
    int descriptor;
};

HostLogFile* HostOpenLogFile(const char* path) {
    int descriptor = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) return NULL;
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
