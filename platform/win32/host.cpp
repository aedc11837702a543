// Host services of 32-bit Windows: kernel32, advapi32 and user32, with the
// C library of msvcrt for text files.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "launcher/report.h"
#include "platform/host.h"

// ---- The running executable -------------------------------------------

// GetModuleFileNameA fills the buffer to its end when the path is longer;
// the caller then asks again with a larger buffer.
static size_t ModulePath(HMODULE module, char* buffer, size_t size) {
    DWORD length = GetModuleFileNameA(module, buffer, (DWORD)size);
    if (length == 0) return 0;
    if (length >= size) return size;
    return length;
}

size_t HostExecutablePath(char* buffer, size_t size) {
    return ModulePath(NULL, buffer, size);
}

uint32_t HostFileSize32(const char* path) {
    // No access rights are asked for: the size is all that is wanted. A file
    // that does not open reports the failure value, all bits set.
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD size = GetFileSize(file, NULL);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return size;
}

// ---- Files and directories --------------------------------------------

bool HostPathExists(const char* path) {
    struct stat status;
    return stat(path, &status) == 0;
}

struct HostTextFile {
    FILE* stream;
};

HostTextFile* HostOpenTextFile(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return NULL;
    FILE* stream = fopen(path, "r");  // text mode: CR LF reads as LF, Ctrl-Z ends
    if (stream == NULL) return NULL;
    HostTextFile* file = (HostTextFile*)AllocOrExit(sizeof(HostTextFile));
    file->stream = stream;
    return file;
}

int HostReadTextByte(HostTextFile* file) {
    int c = getc(file->stream);
    return c == EOF ? -1 : c;
}

size_t HostReadText(HostTextFile* file, char* buffer, size_t size) {
    return fread(buffer, 1, size, file->stream);
}

void HostCloseTextFile(HostTextFile* file) {
    fclose(file->stream);
    free(file);
}

void HostForEachJar(const char* directory, void (*onJar)(const char* name, void* context),
                    void* context) {
    char* pattern = FormatText("%s\\*.jar", directory);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    free(pattern);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        onJar(found.cFileName, context);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// ---- Registry ---------------------------------------------------------

HostRegistryKey* HostOpenRegistryKey(HostRegistryKey* parent, const char* name) {
    HKEY root = parent != NULL ? (HKEY)parent : HKEY_LOCAL_MACHINE;
    HKEY key;
    if (RegOpenKeyExA(root, name, 0, KEY_READ, &key) != ERROR_SUCCESS) return NULL;
    return (HostRegistryKey*)key;
}

bool HostQueryRegistryValue(HostRegistryKey* key, const char* name, bool* isText, void* data,
                            unsigned long* size) {
    DWORD type = 0;
    DWORD length = (DWORD)*size;
    if (RegQueryValueExA((HKEY)key, name, NULL, &type, (LPBYTE)data, &length) != ERROR_SUCCESS)
        return false;
    *isText = type == REG_SZ;
    *size = length;
    return true;
}

void HostCloseRegistryKey(HostRegistryKey* key) {
    RegCloseKey((HKEY)key);
}

// ---- Libraries --------------------------------------------------------

void* HostLoadLibrary(const char* path) {
    return (void*)LoadLibraryA(path);
}

void* HostFindSymbol(void* library, const char* name) {
    return (void*)GetProcAddress((HMODULE)library, name);
}

size_t HostLoadedVmLibraryPath(char* buffer, size_t size) {
    HMODULE library = GetModuleHandleA(HOST_VM_LIBRARY_NAME);
    if (library == NULL) return 0;
    return ModulePath(library, buffer, size);
}

// ---- User interface ---------------------------------------------------

void HostShowMessageBox(const char* text, const char* title) {
    MessageBoxA(NULL, text, title, MB_OK | MB_ICONERROR);
}

// ---- Timer ------------------------------------------------------------

bool HostQueryTimerFrequency(int64_t* ticksPerSecond) {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency)) return false;
    *ticksPerSecond = frequency.QuadPart;
    return true;
}

int64_t HostQueryTimer(void) {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}
