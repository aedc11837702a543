// Host services of POSIX systems (Linux): the executable's path from
// /proc/self/exe, dlopen for the VM library, no registry, and message boxes
// written to the standard error stream.
#include <dirent.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "launcher/report.h"
#include "platform/host.h"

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

// ---- Files and directories --------------------------------------------

bool HostPathExists(const char* path) {
    struct stat status;
    return stat(path, &status) == 0;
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
        if (count == capacity) {
            capacity = capacity == 0 ? 64 : capacity * 2;
            char** grown = (char**)AllocOrExit(sizeof(char*) * capacity);
            if (count != 0) memcpy(grown, names, sizeof(char*) * count);
            free(names);
            names = grown;
        }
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

// ---- Libraries --------------------------------------------------------

// The path the VM library was loaded from: its non-standard options file
// lies beside it.
static char* loadedLibraryPath;

void* HostLoadLibrary(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    if (library != NULL) loadedLibraryPath = CopyText(path);
    return library;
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
