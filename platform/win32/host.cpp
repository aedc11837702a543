// Host services of Windows, 32-bit and 64-bit: kernel32, advapi32 and user32, with the
// C library of msvcrt for text files. Paths are the process's code page and
// reach the system's file functions in UTF-16, through the W calls; the
// ANSI calls left take no path (the registry, resources, message texts).
//
// <stdio.h> comes first: <windows.h> brings in libstdc++'s <stdlib.h>,
// which would switch sprintf to mingw's own large implementation.
#include <stdio.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

#include "base/memory.h"
#include "base/text.h"
#include "platform/host.h"
#include "platform/win32/hostshared.h"
#include "platform/win32/variant.h"

// ---- The process's start -----------------------------------------------

void HostStartProcess(void) {
    // Texts are in the system's code page, as its default locale says.
    SetThreadLocale(GetSystemDefaultLCID());
    // The current directory leaves the search for libraries, before any is
    // loaded; the processes this one starts inherit the setting.
    SetDllDirectoryW(L"");
}

// ---- Texts and code pages -----------------------------------------------

// text in UTF-16, from code page, a new text; NULL when flags refuse it.
static WCHAR* WideText(const char* text, UINT codePage, DWORD flags) {
    int count = MultiByteToWideChar(codePage, flags, text, -1, NULL, 0);
    if (count <= 0) return NULL;
    WCHAR* wide = (WCHAR*)AllocOrExit((size_t)count * sizeof(WCHAR));
    if (MultiByteToWideChar(codePage, flags, text, -1, wide, count) != count) {
        free(wide);
        return NULL;
    }
    return wide;
}

// text (UTF-16) in code page, a new text; NULL when flags refuse it.
static char* NarrowText(const WCHAR* text, UINT codePage, DWORD flags) {
    int count = WideCharToMultiByte(codePage, flags, text, -1, NULL, 0, NULL, NULL);
    if (count <= 0) return NULL;
    char* narrow = (char*)AllocOrExit((size_t)count);
    if (WideCharToMultiByte(codePage, flags, text, -1, narrow, count, NULL, NULL) != count) {
        free(narrow);
        return NULL;
    }
    return narrow;
}

// text (UTF-16) in the process's code page with no look-alikes: a
// character the code page lacks becomes its default character, '?'. UTF-8
// writes every character; a lone surrogate becomes U+FFFD.
static char* CodePageText(const WCHAR* text) {
    char* narrow = GetACP() == CP_UTF8 ? NULL : NarrowText(text, CP_ACP, WC_NO_BEST_FIT_CHARS);
    // A code page that takes no flags converts without them.
    return narrow != NULL ? narrow : NarrowText(text, CP_ACP, 0);
}

char* ExactCodePageText(const WCHAR* text) {
    // Written in the code page and read back, the text must be the same: a
    // character the code page lacks comes back as '?'.
    char* written = CodePageText(text);
    WCHAR* back = written != NULL ? WideText(written, CP_ACP, 0) : NULL;
    bool same = back != NULL && wcscmp(back, text) == 0;
    free(back);
    if (!same) {
        free(written);
        return NULL;
    }
    return written;
}

// The system's words for an error code in text (size bytes), without the
// line break and blanks they end in; false, text empty, when it has none.
static bool SystemErrorText(DWORD code, char* text, DWORD size) {
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, code, 0, text,
                                  size, NULL);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) length--;
    text[length] = '\0';
    return length > 0;
}

unsigned HostCodePage(void) {
    return GetACP();
}

bool HostTextInCodePage(const char* text, size_t length) {
    return length == 0 || MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, (int)length, NULL, 0) > 0;
}

size_t HostPathLength(const char* path) {
    int count = MultiByteToWideChar(CP_ACP, 0, path, -1, NULL, 0);
    return count > 0 ? (size_t)count - 1 : strlen(path);
}

// A UTF-16 path as the system's file functions take it: one of MAX_PATH
// characters or more, which they refuse as it is, in its \\?\ form (for
// a share \\?\UNC), made a full path first, since that form is taken
// exactly as written. Takes path over; gives it back, or a new text.
static WCHAR* SystemPathForm(WCHAR* path) {
    if (wcslen(path) < MAX_PATH || (path[0] == '\\' && path[1] == '\\' && (path[2] == '?' || path[2] == '.')))
        return path;
    DWORD size = GetFullPathNameW(path, 0, NULL, NULL);
    if (size == 0) return path;
    WCHAR* full = (WCHAR*)AllocOrExit((size_t)size * sizeof(WCHAR));
    DWORD length = GetFullPathNameW(path, size, full, NULL);
    if (length == 0 || length >= size) {
        free(full);
        return path;
    }
    bool share = full[0] == '\\' && full[1] == '\\';
    const WCHAR* prefix = share ? L"\\\\?\\UNC" : L"\\\\?\\";
    WCHAR* form = (WCHAR*)AllocOrExit(((size_t)length + 9) * sizeof(WCHAR));
    wcscpy(form, prefix);
    wcscat(form, share ? full + 1 : full);
    free(full);
    free(path);
    return form;
}

// path in UTF-16 as it stands, an empty text when it does not decode.
static WCHAR* WidePath(const char* path) {
    WCHAR* wide = WideText(path, CP_ACP, 0);
    if (wide == NULL) {
        wide = (WCHAR*)AllocOrExit(sizeof(WCHAR));
        wide[0] = 0;
    }
    return wide;
}

WCHAR* SystemPath(const char* path) {
    return SystemPathForm(WidePath(path));
}

typedef BOOLEAN(WINAPI* LongPathsQuery)(void);

// Whether the system takes a path of more than MAX_PATH characters as it
// stands: Windows 10 1607 and later with long paths enabled, for a program
// that declares itself aware of them, as the launcher's manifest does.
// Older systems have no such setting.
static bool LongPathsEnabled(void) {
    static int enabled = -1;
    if (enabled < 0) {
        LongPathsQuery query =
            (LongPathsQuery)(void*)GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlAreLongPathsEnabled");
        enabled = query != NULL && query() ? 1 : 0;
    }
    return enabled != 0;
}

// path in UTF-16 as the system's ANSI file functions passed it on, for the
// questions the launcher asked them: whether a file exists, which files a
// folder holds, and the library to load. Those functions refuse a path of
// more than MAX_PATH characters unless long paths are enabled, so the
// runtime's files and a folder's search are refused at that length as
// before, not found through the \\?\ form: NULL then, with the last error
// they gave (ERROR_FILENAME_EXCED_RANGE). A new text otherwise.
static WCHAR* AnsiLimitPath(const char* path) {
    WCHAR* wide = WidePath(path);
    if (wcslen(wide) > MAX_PATH && !LongPathsEnabled()) {
        free(wide);
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return NULL;
    }
    return wide;
}

// ---- The running executable -------------------------------------------

// A module's path in the process's code page, a character it lacks as its
// best fit or '?', as the system's ANSI functions write a path. A path
// that does not fit size bytes gives size: the caller then asks again with
// a larger buffer.
static size_t ModulePath(HMODULE module, char* buffer, size_t size) {
    WCHAR* wide = (WCHAR*)AllocOrExit(size * sizeof(WCHAR));
    // GetModuleFileNameW fills the buffer to its end when the path is longer.
    DWORD length = GetModuleFileNameW(module, wide, (DWORD)size);
    int written = length > 0 && length < size
                      ? WideCharToMultiByte(CP_ACP, 0, wide, (int)length, buffer, (int)size - 1, NULL, NULL)
                      : 0;
    free(wide);
    if (length == 0) return 0;
    if (written <= 0) return size;
    buffer[written] = '\0';
    return (size_t)written;
}

// The executable's own path in UTF-16, asked once, in a buffer as long as
// it needs (GetModuleFileNameW fills the buffer to its end when the path
// is longer); empty when the system cannot tell it.
static WCHAR* ownWidePath;

const WCHAR* OwnWidePath(void) {
    for (DWORD size = MAX_PATH; ownWidePath == NULL; size *= 2) {
        WCHAR* buffer = (WCHAR*)AllocOrExit((size_t)size * sizeof(WCHAR));
        DWORD length = GetModuleFileNameW(NULL, buffer, size);
        if (length < size) {
            buffer[length] = 0;
            ownWidePath = buffer;
        } else {
            free(buffer);
        }
    }
    return ownWidePath;
}

size_t HostExecutablePath(char* buffer, size_t size) {
    char* path = CodePageText(OwnWidePath());
    size_t length = path != NULL ? strlen(path) : 0;
    if (length != 0 && length < size) memcpy(buffer, path, length + 1);
    free(path);
    return length < size ? length : size;
}

bool HostExecutablePathInCodePage(char** utf8Path) {
    // The path every later step uses must be the one the system knows.
    const WCHAR* path = OwnWidePath();
    char* written = ExactCodePageText(path);
    bool same = written != NULL;
    free(written);
    if (!same) {
        *utf8Path = NarrowText(path, CP_UTF8, 0);
        if (*utf8Path == NULL) *utf8Path = CopyText("");
    }
    return same;
}

// The executable's own path as the system's file functions take it; a new
// text.
static WCHAR* OwnSystemPath(void) {
    const WCHAR* path = OwnWidePath();
    WCHAR* copy = (WCHAR*)AllocOrExit((wcslen(path) + 1) * sizeof(WCHAR));
    wcscpy(copy, path);
    return SystemPathForm(copy);
}

static HANDLE OpenRegularFileAt(const WCHAR* path);
static HostFile* NewHostFile(HANDLE handle);

static HostFile* ownExecutable;
static bool ownExecutableAsked;

HostFile* HostOwnExecutable(void) {
    if (!ownExecutableAsked) {
        WCHAR* path = OwnSystemPath();
        ownExecutable = NewHostFile(OpenRegularFileAt(path));
        free(path);
        ownExecutableAsked = true;
    }
    return ownExecutable;
}

bool HostOwnExecutableSize(uint64_t* size) {
    // No access rights are asked for: the size is all that is wanted.
    WCHAR* path = OwnSystemPath();
    HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    free(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER length;
    bool measured = GetFileSizeEx(file, &length) != 0;
    CloseHandle(file);
    if (measured) *size = (uint64_t)length.QuadPart;
    return measured;
}

// A running executable's file cannot be replaced on Windows.
const char* HostRunningImagePath(const char*) {
    return NULL;
}

const void* HostOwnRecord(const char* name, size_t* size) {
    HRSRC record = FindResourceA(NULL, name, (LPCSTR)RT_RCDATA);
    if (record == NULL) return NULL;
    HGLOBAL loaded = LoadResource(NULL, record);
    const void* bytes = loaded != NULL ? LockResource(loaded) : NULL;
    if (bytes == NULL) return NULL;
    *size = SizeofResource(NULL, record);
    return bytes;
}

// ---- Files and directories --------------------------------------------

bool HostPathExists(const char* path, HostPathReach reach) {
    WCHAR* wide = reach == hostPathAsLoaded ? AnsiLimitPath(path) : SystemPath(path);
    bool exists = wide != NULL && GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
    free(wide);
    return exists;
}

bool HostIsFullPath(const char* path) {
    bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                 path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    bool share = (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
    return drive || share;
}

// Why the last file that did not open for reading did not: NULL when
// nothing is at its path.
static const char* openRefusal;
static char openRefusalText[320];

// Opens path for reading and keeps it only when it is a file on a disk: a
// console (CON), a device (NUL, COM1) or a pipe is refused, as is a
// directory, so that no read waits for a device or a writer.
static HANDLE OpenRegularFileAt(const WCHAR* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        openRefusal = "a directory, not a regular file";
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        openRefusal = NULL;
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            // The code and the system's words for it, as the log names a
            // library that did not load.
            int length = wsprintfA(openRefusalText, "system error %lu: ", (unsigned long)error);
            if (!SystemErrorText(error, openRefusalText + length, (DWORD)(sizeof openRefusalText - length)))
                openRefusalText[length - 2] = '\0';
            openRefusal = openRefusalText;
        }
        return INVALID_HANDLE_VALUE;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        openRefusal = "a device or a pipe, not a regular file";
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

static HANDLE OpenRegularFile(const char* path) {
    WCHAR* wide = SystemPath(path);
    HANDLE handle = OpenRegularFileAt(wide);
    free(wide);
    return handle;
}

const char* HostOpenRefusal(void) {
    return openRefusal;
}

struct HostTextFile {
    FILE* stream;
};

HostTextFile* HostOpenTextFile(const char* path) {
    HANDLE handle = OpenRegularFile(path);
    if (handle == INVALID_HANDLE_VALUE) return NULL;
    // The C library's text mode: CR LF reads as LF, Ctrl-Z ends.
    int descriptor = _open_osfhandle((intptr_t)handle, _O_RDONLY | _O_TEXT);
    FILE* stream = descriptor >= 0 ? _fdopen(descriptor, "r") : NULL;
    if (stream == NULL) {
        if (descriptor >= 0)
            _close(descriptor);
        else
            CloseHandle(handle);
        openRefusal = "cannot be read as text";
        return NULL;
    }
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

struct HostFile {
    HANDLE handle;
};

static HostFile* NewHostFile(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return NULL;
    HostFile* file = (HostFile*)AllocOrExit(sizeof(HostFile));
    file->handle = handle;
    return file;
}

HostFile* HostOpenFile(const char* path) {
    return NewHostFile(OpenRegularFile(path));
}

size_t HostReadFileAt(HostFile* file, uint64_t offset, void* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        // The offset goes with each read, so no file position is shared.
        OVERLAPPED at;
        memset(&at, 0, sizeof at);
        uint64_t position = offset + done;
        at.Offset = (DWORD)position;
        at.OffsetHigh = (DWORD)(position >> 32);
        DWORD chunk = size - done > 0x40000000u ? 0x40000000u : (DWORD)(size - done);
        DWORD read = 0;
        if (!ReadFile(file->handle, (char*)buffer + done, chunk, &read, &at) || read == 0) break;
        done += read;
    }
    return done;
}

uint64_t HostFileLength(HostFile* file) {
    LARGE_INTEGER size;
    return GetFileSizeEx(file->handle, &size) ? (uint64_t)size.QuadPart : 0;
}

void HostCloseFile(HostFile* file) {
    CloseHandle(file->handle);
    free(file);
}

bool WriteEveryByte(HANDLE file, const void* bytes, size_t length) {
    for (size_t done = 0; done < length;) {
        // One write takes at most what a DWORD counts; 1 GiB at a time.
        DWORD part = length - done > 0x40000000u ? 0x40000000u : (DWORD)(length - done);
        DWORD written = 0;
        if (!WriteFile(file, (const char*)bytes + done, part, &written, NULL) || written == 0) return false;
        done += written;
    }
    return true;
}

// Gives each name the search for pattern finds, but "." and "..", to
// onName in the process's code page as the system's ANSI search wrote it: a
// character the code page lacks as its best fit or '?', which then names
// no file, or another.
static void ForEachFound(char* pattern, void (*onName)(const char* name, void* context), void* context) {
    WCHAR* wide = AnsiLimitPath(pattern);
    free(pattern);
    WIN32_FIND_DATAW found;
    HANDLE search = wide != NULL ? FindFirstFileW(wide, &found) : INVALID_HANDLE_VALUE;
    free(wide);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
        char* name = NarrowText(found.cFileName, CP_ACP, 0);
        if (name != NULL) onName(name, context);
        free(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void HostForEachJar(const char* directory, void (*onJar)(const char* name, void* context),
                    void* context) {
    ForEachFound(FormatText("%s\\*.jar", directory), onJar, context);
}

void HostForEachDirectoryEntry(const char* directory, void (*onEntry)(const char* name, void* context),
                               void* context) {
    size_t length = strlen(directory);
    bool separated = length > 0 && (directory[length - 1] == '\\' || directory[length - 1] == '/');
    ForEachFound(FormatText(separated ? "%s*" : "%s\\*", directory), onEntry, context);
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

HostRegistryKey* HostOpenRegistryRootKey(HostRegistryRoot root, const char* name) {
    HKEY key;
    HKEY parent = root == HOST_CURRENT_USER ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    if (RegOpenKeyExA(parent, name, 0, KEY_READ, &key) != ERROR_SUCCESS) return NULL;
    return (HostRegistryKey*)key;
}

void HostForEachRegistrySubkey(HostRegistryKey* key, void (*onSubkey)(const char* name, void* context),
                               void* context) {
    // A key's name has at most 255 characters.
    char name[256];
    for (DWORD index = 0;; index++) {
        DWORD length = sizeof name;
        LONG result = RegEnumKeyExA((HKEY)key, index, name, &length, NULL, NULL, NULL, NULL);
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS) break;
        onSubkey(name, context);
    }
}

// ---- Installed runtimes -----------------------------------------------

// Windows runtimes are found through their records in the registry.
void HostForEachInstalledRuntime(void (*)(const char*, void*), void*) {}

// ---- The process ------------------------------------------------------

bool HostSecureExecution(void) {
    return false;
}

bool HostProcessIsElevated(void) {
    // A token that cannot be asked counts as elevated: the sources a user
    // without privileges can write are then left alone.
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
    TOKEN_ELEVATION elevation;
    DWORD size = 0;
    bool elevated = !GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) ||
                    elevation.TokenIsElevated != 0;
    CloseHandle(token);
    return elevated;
}

// ---- Threads ----------------------------------------------------------

size_t HostDefaultThreadStackSize(void) {
    // The reserve the linker wrote into the executable's optional header,
    // which CreateThread gives a thread that asks for none.
    const char* image = (const char*)GetModuleHandleA(NULL);
    const IMAGE_NT_HEADERS* headers = (const IMAGE_NT_HEADERS*)(image + ((const IMAGE_DOS_HEADER*)image)->e_lfanew);
    return (size_t)headers->OptionalHeader.SizeOfStackReserve;
}

struct ThreadStart {
    void (*run)(void* context);
    void* context;
};

static DWORD WINAPI StartThread(LPVOID start) {
    ThreadStart* thread = (ThreadStart*)start;
    thread->run(thread->context);
    return 0;
}

// The system's words for the last thread that could not be created.
static char threadErrorText[512];

bool HostRunOnNewThread(size_t stackSize, void (*run)(void* context), void* context, const char** error) {
    ThreadStart start = {run, context};
    // The size is the stack's reserve, as the header's is, not its first
    // commit.
    HANDLE thread = CreateThread(NULL, stackSize, StartThread, &start, STACK_SIZE_PARAM_IS_A_RESERVATION, NULL);
    if (thread == NULL) {
        DWORD code = GetLastError();
        *error = SystemErrorText(code, threadErrorText, sizeof threadErrorText)
                     ? threadErrorText
                     : FormatText("system error %lu", (unsigned long)code);
        return false;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
}

// ---- Libraries --------------------------------------------------------

// The system's word on the last library that did not load, read at once.
static DWORD loadErrorCode;
static char loadErrorText[512];

void* HostLoadLibrary(const char* path) {
    // A library given by its full path finds its imports beside itself
    // first (a runtime's bin\server); the flag means nothing for any other.
    WCHAR* wide = AnsiLimitPath(path);
    HMODULE library =
        wide != NULL ? LoadLibraryExW(wide, NULL, HostIsFullPath(path) ? LOAD_WITH_ALTERED_SEARCH_PATH : 0) : NULL;
    free(wide);
    if (library == NULL) {
        loadErrorCode = GetLastError();
        SystemErrorText(loadErrorCode, loadErrorText, sizeof loadErrorText);
    }
    return (void*)library;
}

int HostLoadError(const char** text) {
    *text = loadErrorText;
    return (int)loadErrorCode;
}

HostImportFailure HostLoadImportFailure(void) {
    if (loadErrorCode == ERROR_MOD_NOT_FOUND) return hostImportMissing;
    if (loadErrorCode == ERROR_PROC_NOT_FOUND) return hostImportFunctionMissing;
    return hostImportsNotBlamed;
}

bool HostLibraryAtHand(const char* name) {
    WCHAR* wide = WidePath(name);
    bool found = GetModuleHandleW(wide) != NULL;
    WCHAR directory[MAX_PATH];
    UINT length = found ? 0 : GetSystemDirectoryW(directory, MAX_PATH);
    if (length > 0 && length + 1 + wcslen(wide) < MAX_PATH) {
        wcscat(directory, L"\\");
        wcscat(directory, wide);
        found = GetFileAttributesW(directory) != INVALID_FILE_ATTRIBUTES;
    }
    free(wide);
    return found;
}

void* HostFindSymbol(void* library, const char* name) {
    return (void*)GetProcAddress((HMODULE)library, name);
}

char* HostLoadedLibraryPath(void* library, const char* path) {
    (void)path;
    for (DWORD size = MAX_PATH;; size *= 2) {
        char* buffer = (char*)AllocOrExit(size);
        size_t length = ModulePath((HMODULE)library, buffer, size);
        if (length == 0) buffer[0] = '\0';
        if (length < size) return buffer;
        free(buffer);
    }
}

// ---- User interface ---------------------------------------------------

// The console variant writes the message as the POSIX host does: the title,
// ": ", the text as it stands (line feeds included) and a line feed, in one
// write straight to the standard error handle, so that nothing buffers it.
// A process without that handle writes nothing.
static void WriteMessageLine(const char* text, const char* title) {
    HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    if (standardError == NULL || standardError == INVALID_HANDLE_VALUE) return;
    char* line = FormatText("%s: %s\n", title, text);
    WriteEveryByte(standardError, line, strlen(line));
    free(line);
}

void HostShowMessageBox(const char* text, const char* title) {
    if (hostMessagesToStandardError) {
        WriteMessageLine(text, title);
        return;
    }
    MessageBoxA(NULL, text, title, MB_OK | MB_ICONERROR);
}

// ---- The launch log ---------------------------------------------------

struct HostLogFile {
    HANDLE handle;
};

HostLogFile* HostOpenLogFile(const char* path) {
    // Appending access alone: every write goes to the end of the file,
    // whoever else writes to it.
    WCHAR* wide = SystemPath(path);
    HANDLE handle = CreateFileW(wide, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    free(wide);
    if (handle == INVALID_HANDLE_VALUE) return NULL;
    // A console, a device or a pipe is no log.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return NULL;
    }
    HostLogFile* log = (HostLogFile*)AllocOrExit(sizeof(HostLogFile));
    log->handle = handle;
    return log;
}

void HostWriteLogFile(HostLogFile* log, const char* bytes, size_t length) {
    DWORD written = 0;
    WriteFile(log->handle, bytes, (DWORD)length, &written, NULL);
}

unsigned long HostProcessId(void) {
    return GetCurrentProcessId();
}

uint64_t HostMillisecondClock(void) {
    return GetTickCount64();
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
