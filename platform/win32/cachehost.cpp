// Host services of the class-data cache on Windows, 32-bit and 64-bit.
// Paths are the process's code page, opened through their UTF-16 form.
#include <windows.h>

#include <aclapi.h>
#include <stdlib.h>
#include <string.h>

#include "base/memory.h"
#include "base/text.h"
#include "platform/cachehost.h"
#include "platform/win32/hostshared.h"

// ---- File identities ------------------------------------------------------

static int64_t FileTimeValue(FILETIME time) {
    return (int64_t)(((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime);
}

// The final path of an open file as the system gives it (UTF-16, in its
// "\\?\" form), a new text; NULL when it cannot tell it.
static WCHAR* WideFinalPath(HANDLE file) {
    DWORD size = GetFinalPathNameByHandleW(file, NULL, 0, 0);
    if (size == 0) return NULL;
    WCHAR* path = (WCHAR*)AllocOrExit(sizeof(WCHAR) * size);
    DWORD length = GetFinalPathNameByHandleW(file, path, size, 0);
    if (length == 0 || length >= size) {
        free(path);
        return NULL;
    }
    return path;
}

// The final path of an open file, without the "\\?\" the system puts
// before it (and "\\?\UNC\" made "\\" again).
static char* FinalPath(HANDLE file) {
    WCHAR* buffer = WideFinalPath(file);
    if (buffer == NULL) return NULL;
    const WCHAR* path = buffer;
    if (wcsncmp(path, L"\\\\?\\UNC\\", 8) == 0) {
        path += 6;
        buffer[6] = L'\\';
    } else if (wcsncmp(path, L"\\\\?\\", 4) == 0) {
        path += 4;
    }
    char* text = ExactCodePageText(path);
    free(buffer);
    return text;
}

static void FillIdentity(const BY_HANDLE_FILE_INFORMATION* information, HostFileIdentity* identity) {
    identity->directory = (information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    identity->size = ((uint64_t)information->nFileSizeHigh << 32) | information->nFileSizeLow;
    identity->modified = FileTimeValue(information->ftLastWriteTime);
    identity->changed = 0;
    identity->volume = information->dwVolumeSerialNumber;
    identity->index = ((uint64_t)information->nFileIndexHigh << 32) | information->nFileIndexLow;
}

bool HostIdentifyFile(const char* path, HostFileIdentity* identity) {
    WCHAR* wide = SystemPath(path);
    HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, NULL);
    free(wide);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    bool known = GetFileInformationByHandle(file, &information) != 0;
    if (known) {
        identity->realPath = FinalPath(file);
        FillIdentity(&information, identity);
    }
    CloseHandle(file);
    return known;
}

// A share of the files of HostIdentifyFiles, for one thread.
struct IdentifyShare {
    const char* const* paths;
    HostFileIdentity* identities;
    bool* found;
    int begin, end;
};

static DWORD WINAPI IdentifyShareOf(LPVOID context) {
    IdentifyShare* share = (IdentifyShare*)context;
    for (int i = share->begin; i < share->end; i++)
        share->found[i] = HostIdentifyFile(share->paths[i], &share->identities[i]);
    return 0;
}

// Below this many files one thread asks for all: a thread costs more
// than a few hundred queries.
enum { filesForThreads = 512, mostIdentifyThreads = 8 };

void HostIdentifyFiles(const char* const* paths, int count, HostFileIdentity* identities, bool* found) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    int cores = (int)system.dwNumberOfProcessors;
    int threads = count < filesForThreads ? 1 : cores > mostIdentifyThreads ? mostIdentifyThreads : cores;
    if (threads < 1) threads = 1;
    IdentifyShare shares[mostIdentifyThreads];
    HANDLE started[mostIdentifyThreads] = {};
    for (int t = 0; t < threads; t++) {
        shares[t] = {paths, identities, found, (int)((int64_t)count * t / threads),
                     (int)((int64_t)count * (t + 1) / threads)};
        // The first share is this thread's own, and so is any whose
        // thread cannot be started.
        if (t > 0) started[t] = CreateThread(NULL, 0, IdentifyShareOf, &shares[t], 0, NULL);
    }
    IdentifyShareOf(&shares[0]);
    for (int t = 1; t < threads; t++) {
        if (started[t] != NULL) {
            WaitForSingleObject(started[t], INFINITE);
            CloseHandle(started[t]);
        } else {
            IdentifyShareOf(&shares[t]);
        }
    }
}

// ---- The cache's folder ---------------------------------------------------

struct HostDirectory {
    HANDLE handle;  // open without sharing deletion: the folder cannot be renamed or removed meanwhile
    char* path;     // the full path, as %LOCALAPPDATA% gave it
    WCHAR* final;   // the final path of the open folder, in the system's "\\?\" form
};

// text in UTF-16, a new text (empty when it does not decode).
static WCHAR* WideName(const char* text) {
    int count = MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
    WCHAR* wide = (WCHAR*)AllocOrExit(sizeof(WCHAR) * (count > 0 ? (size_t)count : 1));
    if (count <= 0 || MultiByteToWideChar(CP_ACP, 0, text, -1, wide, count) != count) wide[0] = 0;
    return wide;
}

// The user's local application data (%LOCALAPPDATA%), without separators
// at its end, a new text; NULL when it is not set, is no full path or
// cannot be written in the process's code page.
static char* LocalApplicationData(void) {
    WCHAR wide[32768];
    DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", wide, sizeof wide / sizeof wide[0]);
    if (length == 0 || length >= sizeof wide / sizeof wide[0]) return NULL;
    bool drive = ((wide[0] >= L'A' && wide[0] <= L'Z') || (wide[0] >= L'a' && wide[0] <= L'z')) && wide[1] == L':' &&
                 wide[2] == L'\\';
    bool share = wide[0] == L'\\' && wide[1] == L'\\';
    if (!drive && !share) return NULL;
    while (length > 3 && wide[length - 1] == L'\\') wide[--length] = 0;
    return ExactCodePageText(wide);
}

// The process's user as its token tells it (a new block, its SID inside);
// NULL when the token cannot be asked.
static TOKEN_USER* ProcessUser(void) {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return NULL;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, NULL, 0, &size);
    TOKEN_USER* user = size > 0 ? (TOKEN_USER*)AllocOrExit(size) : NULL;
    if (user != NULL && !GetTokenInformation(token, TokenUser, user, size, &size)) {
        free(user);
        user = NULL;
    }
    CloseHandle(token);
    return user;
}

// Whether the process's token holds the group sid, enabled or for
// denying only (an administrator's limited token holds Administrators so).
static bool TokenHoldsGroup(PSID sid) {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD size = 0;
    GetTokenInformation(token, TokenGroups, NULL, 0, &size);
    TOKEN_GROUPS* groups = size > 0 ? (TOKEN_GROUPS*)AllocOrExit(size) : NULL;
    bool held = false;
    if (groups != NULL && GetTokenInformation(token, TokenGroups, groups, size, &size))
        for (DWORD i = 0; !held && i < groups->GroupCount; i++) held = EqualSid(groups->Groups[i].Sid, sid) != 0;
    free(groups);
    CloseHandle(token);
    return held;
}

// Whether the open folder belongs to the process's user. A folder an
// administrator's elevated process made belongs to the Administrators
// group: it counts as the user's when the user is one of them (whoever
// else is could change any of the user's files anyway).
static bool OwnedByUser(HANDLE folder) {
    PSID owner = NULL;
    PSECURITY_DESCRIPTOR descriptor = NULL;
    if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, NULL, NULL, NULL, &descriptor) !=
        ERROR_SUCCESS)
        return false;
    TOKEN_USER* user = ProcessUser();
    bool own = owner != NULL && user != NULL && EqualSid(owner, user->User.Sid);
    if (!own && owner != NULL) {
        SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
        PSID administrators = NULL;
        if (AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                     0, 0, &administrators)) {
            own = EqualSid(owner, administrators) && TokenHoldsGroup(administrators);
            FreeSid(administrators);
        }
    }
    free(user);
    LocalFree(descriptor);
    return own;
}

// The final path of the user's local application data (links followed:
// the user may have moved it), in the system's "\\?\" form, a new text;
// NULL when it cannot be opened.
static WCHAR* LocalApplicationDataFinalPath(void) {
    char* local = LocalApplicationData();
    if (local == NULL) return NULL;
    WCHAR* wide = SystemPath(local);
    free(local);
    HANDLE handle = CreateFileW(wide, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    free(wide);
    if (handle == INVALID_HANDLE_VALUE) return NULL;
    WCHAR* final = WideFinalPath(handle);
    CloseHandle(handle);
    return final;
}

// Whether the final path of the open folder is that of the user's local
// application data and one name more (name, or any when NULL): a folder
// reached through a link (which Wine shows as no reparse point) lies
// elsewhere.
static bool DirectlyInLocalApplicationData(HANDLE folder, const WCHAR* name) {
    WCHAR* parent = LocalApplicationDataFinalPath();
    WCHAR* final = parent != NULL ? WideFinalPath(folder) : NULL;
    size_t length = parent != NULL ? wcslen(parent) : 0;
    bool in = final != NULL && _wcsnicmp(final, parent, length) == 0 && final[length] == L'\\' &&
              final[length + 1] != 0 &&
              (name != NULL ? _wcsicmp(final + length + 1, name) == 0 : wcschr(final + length + 1, L'\\') == NULL);
    free(final);
    free(parent);
    return in;
}

// What is wrong with the folder open as handle (its path path, its name
// name or any when NULL): NULL when it is a directory of the user's own,
// directly in the user's local application data and no reparse point,
// else a new text.
static char* FolderRefusal(HANDLE handle, const char* path, const WCHAR* name) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information))
        return FormatText("the directory %s cannot be made", path);
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return FormatText("the directory %s is a junction or a link", path);
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return FormatText("the directory %s is not a directory", path);
    if (!DirectlyInLocalApplicationData(handle, name))
        return FormatText("the directory %s is a junction or a link", path);
    if (!OwnedByUser(handle)) return FormatText("the directory %s belongs to another user", path);
    return NULL;
}

HostDirectory* HostOpenCacheDirectory(const char* name, char** path, char** why) {
    *path = NULL;
    *why = NULL;
    char* local = LocalApplicationData();
    if (local == NULL) {
        *why = CopyText("no cache directory in the environment");
        return NULL;
    }
    char* folder = FormatText("%s\\%s", local, name);
    free(local);
    WCHAR* wide = SystemPath(folder);
    // A new folder under the user's local application data takes its
    // access list, the user's alone.
    if (!CreateDirectoryW(wide, NULL) && GetLastError() != ERROR_ALREADY_EXISTS) {
        free(wide);
        *why = FormatText("the directory %s cannot be made", folder);
        free(folder);
        return NULL;
    }
    // Opened once, and never through a junction or a link: the reparse
    // point itself opens, and is refused. Without sharing deletion, it
    // cannot be renamed away while the cache uses it.
    HANDLE handle = CreateFileW(wide, FILE_LIST_DIRECTORY | READ_CONTROL | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    free(wide);
    if (handle == INVALID_HANDLE_VALUE) {
        *why = FormatText("the directory %s cannot be made", folder);
        free(folder);
        return NULL;
    }
    WCHAR* wideName = WideName(name);
    *why = FolderRefusal(handle, folder, wideName);
    free(wideName);
    WCHAR* final = *why == NULL ? WideFinalPath(handle) : NULL;
    if (*why == NULL && final == NULL) *why = FormatText("the directory %s cannot be made", folder);
    if (*why != NULL) {
        CloseHandle(handle);
        free(folder);
        return NULL;
    }
    HostDirectory* directory = (HostDirectory*)AllocOrExit(sizeof(HostDirectory));
    directory->handle = handle;
    directory->path = folder;
    directory->final = final;
    *path = CopyText(folder);
    return directory;
}

const char* HostDirectoryPath(HostDirectory* directory) {
    return directory->path;
}

// The system's path of the file name in the folder, a new text.
static WCHAR* PathIn(HostDirectory* directory, const char* name) {
    char* path = FormatText("%s\\%s", directory->path, name);
    WCHAR* wide = SystemPath(path);
    free(path);
    return wide;
}

// Whether the open file lies directly in the folder: its final path is
// the folder's and one name more. A name that led elsewhere (through a
// link put in place of a folder on the way) is refused.
static bool LiesIn(HostDirectory* directory, HANDLE file) {
    WCHAR* final = WideFinalPath(file);
    if (final == NULL) return false;
    size_t length = wcslen(directory->final);
    bool in = wcsncmp(final, directory->final, length) == 0 && final[length] == L'\\' && final[length + 1] != 0 &&
              wcschr(final + length + 1, L'\\') == NULL;
    free(final);
    return in;
}

// Whether the open file is a plain file: on a disk, no directory and no
// reparse point; its information into *information when given.
static bool PlainFile(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
    BY_HANDLE_FILE_INFORMATION own;
    if (information == NULL) information = &own;
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, information) &&
           (information->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// Opens the file name of the folder as CreateFileW does (never through a
// link at the name), and keeps it only when it is a plain file lying
// directly in the folder.
static HANDLE OpenIn(HostDirectory* directory, const char* name, DWORD access, DWORD share, DWORD disposition,
                     BY_HANDLE_FILE_INFORMATION* information) {
    WCHAR* wide = PathIn(directory, name);
    HANDLE file = CreateFileW(wide, access, share, NULL, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    free(wide);
    if (file == INVALID_HANDLE_VALUE) return file;
    if (!PlainFile(file, information) || !LiesIn(directory, file)) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// Makes a read-only file writable, so that it can be replaced or removed.
static void ClearReadOnly(const WCHAR* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesW(path, attributes & ~(DWORD)FILE_ATTRIBUTE_READONLY);
}

// Renames from to to in the folder, replacing a file there (a read-only
// one too), the rename on the disk before it returns.
static bool MoveIn(HostDirectory* directory, const char* from, const char* to) {
    WCHAR* wideFrom = PathIn(directory, from);
    WCHAR* wideTo = PathIn(directory, to);
    ClearReadOnly(wideTo);
    bool moved = MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    free(wideFrom);
    free(wideTo);
    return moved;
}

bool HostCreateFileIn(HostDirectory* directory, const char* name, const void* bytes, size_t length) {
    HANDLE file = OpenIn(directory, name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = WriteEveryByte(file, bytes, length);
    written = CloseHandle(file) != 0 && written;
    if (!written) HostDeleteFileIn(directory, name);
    return written;
}

bool HostWriteFileIn(HostDirectory* directory, const char* name, const void* bytes, size_t length) {
    char* temporary = FormatText("%s.%lu.tmp", name, (unsigned long)GetCurrentProcessId());
    HANDLE file = OpenIn(directory, temporary, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, NULL);
    bool written = file != INVALID_HANDLE_VALUE && WriteEveryByte(file, bytes, length) && FlushFileBuffers(file);
    if (file != INVALID_HANDLE_VALUE) written = CloseHandle(file) != 0 && written;
    written = written && MoveIn(directory, temporary, name);
    if (!written) HostDeleteFileIn(directory, temporary);
    free(temporary);
    return written;
}

HostReadResult HostReadFileIn(HostDirectory* directory, const char* name, uint64_t limit, ByteBuffer* contents) {
    // Shared with deletion: a builder may replace the file meanwhile.
    BY_HANDLE_FILE_INFORMATION information;
    HANDLE file = OpenIn(directory, name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         OPEN_EXISTING, &information);
    if (file == INVALID_HANDLE_VALUE) return hostReadNotOpened;
    HostReadResult result = hostReadWhole;
    uint64_t size = ((uint64_t)information.nFileSizeHigh << 32) | information.nFileSizeLow;
    if (size > limit) {
        result = hostReadTooLarge;
    } else {
        size_t start = contents->length;
        uint8_t chunk[65536];
        for (uint64_t total = 0;;) {
            DWORD count = 0;
            if (!ReadFile(file, chunk, sizeof chunk, &count, NULL) || count == 0) break;
            total += count;
            if (total > limit) {
                contents->length = start;
                result = hostReadTooLarge;
                break;
            }
            AppendBytes(contents, chunk, count);
        }
    }
    CloseHandle(file);
    // The NUL behind the bytes, which the length does not count.
    AppendZeros(contents, 1);
    contents->length--;
    return result;
}

bool HostRenameFileIn(HostDirectory* directory, const char* from, const char* to) {
    return MoveIn(directory, from, to);
}

void HostDeleteFileIn(HostDirectory* directory, const char* name) {
    WCHAR* wide = PathIn(directory, name);
    ClearReadOnly(wide);
    // Renamed aside first, then removed: a file that another process holds
    // open keeps its name until the last handle goes (older Windows, Wine),
    // so that the name is free at once for a new file, and the holder (a
    // builder writing its log) finds its name gone. A link at the name is
    // removed itself, never what it leads to.
    char* aside = FormatText("%s.%lu.removed", name, (unsigned long)GetCurrentProcessId());
    WCHAR* wideAside = PathIn(directory, aside);
    if (MoveFileExW(wide, wideAside, 0)) {
        DeleteFileW(wideAside);
    } else {
        DeleteFileW(wide);
    }
    free(wideAside);
    free(aside);
    free(wide);
}

bool HostTouchFileIn(HostDirectory* directory, const char* name) {
    HANDLE file = OpenIn(directory, name, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         OPEN_EXISTING, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    bool touched = SetFileTime(file, NULL, NULL, &now) != 0;
    CloseHandle(file);
    return touched;
}

bool HostFileAgeIn(HostDirectory* directory, const char* name, int64_t* seconds) {
    // The entry's own attributes, a link's too: nothing is opened, so a
    // lock file that no one else may open still tells its age.
    WCHAR* wide = PathIn(directory, name);
    WIN32_FILE_ATTRIBUTE_DATA data;
    bool there = GetFileAttributesExW(wide, GetFileExInfoStandard, &data) != 0;
    free(wide);
    if (!there) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // File times count 100-nanosecond intervals.
    int64_t age = (FileTimeValue(now) - FileTimeValue(data.ftLastWriteTime)) / 10000000;
    *seconds = age > 0 ? age : 0;
    return true;
}

void HostForEachEntryIn(HostDirectory* directory, void (*onEntry)(const char* name, void* context), void* context) {
    WCHAR* pattern = PathIn(directory, "*");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern, &found);
    free(pattern);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
        // A name the code page cannot write is none of the cache's.
        char* name = ExactCodePageText(found.cFileName);
        if (name != NULL) onEntry(name, context);
        free(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

char* HostPathInForVm(HostDirectory* directory, const char* name) {
    return FormatText("%s\\%s", directory->path, name);
}

// ---- The archive ----------------------------------------------------------

struct HostKeptFile {
    HANDLE handle;
    char* path;
};

HostKeptFile* HostKeepFileIn(HostDirectory* directory, const char* name, HostFileIdentity* identity) {
    // Shared for reading alone: while the launch runs, nobody writes to
    // the file, renames it or removes it, and the VM reads it as it was
    // checked.
    BY_HANDLE_FILE_INFORMATION information;
    HANDLE handle = OpenIn(directory, name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, &information);
    if (handle == INVALID_HANDLE_VALUE) return NULL;
    identity->realPath = NULL;
    FillIdentity(&information, identity);
    HostKeptFile* file = (HostKeptFile*)AllocOrExit(sizeof(HostKeptFile));
    file->handle = handle;
    file->path = HostPathInForVm(directory, name);
    return file;
}

char* HostKeptFilePath(HostKeptFile* file) {
    return CopyText(file->path);
}

void HostCloseKeptFile(HostKeptFile* file) {
    CloseHandle(file->handle);
    free(file->path);
    free(file);
}

bool HostSealFileIn(HostDirectory* directory, const char* from, const char* to, HostFileIdentity* identity) {
    // The dump may have left the file read-only: it is opened for writing
    // to be flushed, and made read-only through the same handle, which
    // stays open across the rename, so that nobody writes to the file
    // meanwhile.
    WCHAR* wideFrom = PathIn(directory, from);
    ClearReadOnly(wideFrom);
    free(wideFrom);
    BY_HANDLE_FILE_INFORMATION information;
    HANDLE file = OpenIn(directory, from, GENERIC_WRITE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING, &information);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILE_BASIC_INFO basic;
    bool sealed = FlushFileBuffers(file) && GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
    if (sealed) {
        basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
        sealed = SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
    }
    sealed = sealed && MoveIn(directory, from, to);
    // The identity is asked of the file at its new name (a handle opened
    // before a rename may no longer tell its volume), which must be the
    // very file that was flushed.
    BY_HANDLE_FILE_INFORMATION moved;
    HANDLE at = sealed ? OpenIn(directory, to, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, &moved)
                       : INVALID_HANDLE_VALUE;
    sealed = at != INVALID_HANDLE_VALUE && moved.nFileIndexHigh == information.nFileIndexHigh &&
             moved.nFileIndexLow == information.nFileIndexLow;
    if (sealed) {
        identity->realPath = NULL;
        FillIdentity(&moved, identity);
    }
    if (at != INVALID_HANDLE_VALUE) CloseHandle(at);
    CloseHandle(file);
    return sealed;
}

// ---- A lock ---------------------------------------------------------------

struct HostFileLock {
    HANDLE file;
};

HostFileLock* HostTryLockIn(HostDirectory* directory, const char* name) {
    // Shared with no one: while any holder (this process, or the builder
    // it handed the handle to) lives, the file opens for nobody else.
    HANDLE file = OpenIn(directory, name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, NULL);
    if (file == INVALID_HANDLE_VALUE) return NULL;
    HostFileLock* lock = (HostFileLock*)AllocOrExit(sizeof(HostFileLock));
    lock->file = file;
    return lock;
}

void HostReleaseLock(HostFileLock* lock) {
    // Closing the handle gives up the lock; the file itself stays for the next HostTryLock.
    CloseHandle(lock->file);
    free(lock);
}

// ---- The builder and its dump -----------------------------------------------

// The environment variable in which a builder or a dump finds the handles
// its parent gave it: "<job pipe> <folder> <starter process>", the last 0
// for a dump.
static const WCHAR* const handlesVariable = L"JPIF_CLASS_DATA_HANDLES";

// The process that started this builder, as HostReceiveJob found it: NULL
// in a dump.
static HANDLE receivedStarter;

// Whether the environment entry (NAME=value) is of the variable name.
static bool NamesVariable(const WCHAR* entry, const WCHAR* name) {
    size_t length = wcslen(name);
    return length > 0 && _wcsnicmp(entry, name, length) == 0 && entry[length] == L'=';
}

// Orders environment entries by their names, without regard to case, as
// the system keeps a block.
static int CompareEntries(const WCHAR* a, const WCHAR* b) {
    for (;; a++, b++) {
        WCHAR x = *a == L'=' ? 0 : *a >= L'a' && *a <= L'z' ? *a - 32 : *a;
        WCHAR y = *b == L'=' ? 0 : *b >= L'a' && *b <= L'z' ? *b - 32 : *b;
        if (x != y || x == 0) return (int)x - (int)y;
    }
}

static void AppendWide(ByteBuffer* block, const WCHAR* text) {
    AppendBytes(block, text, sizeof(WCHAR) * (wcslen(text) + 1));
}

// The environment block of a child: this process's environment without
// variable, the variables of removed and the handles' variable, then
// variable=1 and the handles' variable set to handles, each where its name
// sorts.
static void ChildEnvironment(const char* variable, const char* const* removed, const WCHAR* handles,
                             ByteBuffer* block) {
    WCHAR* name = WideName(variable);
    size_t removedCount = 0;
    while (removed[removedCount] != NULL) removedCount++;
    WCHAR** removedNames = (WCHAR**)AllocOrExit(sizeof(WCHAR*) * (removedCount + 1));
    for (size_t r = 0; r < removedCount; r++) removedNames[r] = WideName(removed[r]);
    WCHAR* added[2];
    added[0] = (WCHAR*)AllocOrExit(sizeof(WCHAR) * (wcslen(name) + 3));
    wcscpy(added[0], name);
    wcscat(added[0], L"=1");
    added[1] = (WCHAR*)AllocOrExit(sizeof(WCHAR) * (wcslen(handlesVariable) + wcslen(handles) + 2));
    wcscpy(added[1], handlesVariable);
    wcscat(added[1], L"=");
    wcscat(added[1], handles);
    if (CompareEntries(added[0], added[1]) > 0) {
        WCHAR* swap = added[0];
        added[0] = added[1];
        added[1] = swap;
    }
    int next = 0;
    WCHAR* environment = GetEnvironmentStringsW();
    for (const WCHAR* entry = environment; entry != NULL && *entry != 0; entry += wcslen(entry) + 1) {
        bool drop = NamesVariable(entry, name) || NamesVariable(entry, handlesVariable);
        for (size_t r = 0; !drop && r < removedCount; r++) drop = NamesVariable(entry, removedNames[r]);
        if (drop) continue;
        // The system's own entries ("=C:=C:\...") stay first.
        while (next < 2 && entry[0] != L'=' && CompareEntries(added[next], entry) < 0) AppendWide(block, added[next++]);
        AppendWide(block, entry);
    }
    while (next < 2) AppendWide(block, added[next++]);
    AppendWide(block, L"");
    if (environment != NULL) FreeEnvironmentStringsW(environment);
    for (size_t r = 0; r < removedCount; r++) free(removedNames[r]);
    free(removedNames);
    free(added[0]);
    free(added[1]);
    free(name);
}

// A copy of handle that the next child inherits, or NULL.
static HANDLE InheritableCopy(HANDLE handle) {
    HANDLE copy = NULL;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return NULL;
    return copy;
}

// Starts this executable with no argument, the environment block and
// its standard streams on output, inheriting only the handles of the list
// (each inheritable); the process's handle into *process.
static bool StartSelf(const ByteBuffer* environment, DWORD flags, HANDLE output, HANDLE* inherited,
                      DWORD inheritedCount, HANDLE* process, unsigned long* pid) {
    const WCHAR* image = OwnWidePath();
    size_t length = wcslen(image);
    if (length == 0) return false;
    WCHAR* commandLine = (WCHAR*)AllocOrExit(sizeof(WCHAR) * (length + 3));
    commandLine[0] = L'"';
    memcpy(commandLine + 1, image, sizeof(WCHAR) * length);
    commandLine[length + 1] = L'"';
    commandLine[length + 2] = 0;

    SIZE_T size = 0;
    InitializeProcThreadAttributeList(NULL, 1, 0, &size);
    LPPROC_THREAD_ATTRIBUTE_LIST attributes = (LPPROC_THREAD_ATTRIBUTE_LIST)AllocOrExit(size);
    bool ready = InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
                 UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                           sizeof(HANDLE) * inheritedCount, NULL, NULL);
    STARTUPINFOEXW startup;
    memset(&startup, 0, sizeof startup);
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = NULL;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = output;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION started;
    memset(&started, 0, sizeof started);
    bool running = ready && CreateProcessW(image, commandLine, NULL, NULL, TRUE,
                                           flags | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                                           environment->bytes, NULL, &startup.StartupInfo, &started);
    if (ready) DeleteProcThreadAttributeList(attributes);
    free(attributes);
    free(commandLine);
    if (!running) return false;
    CloseHandle(started.hThread);
    *process = started.hProcess;
    if (pid != NULL) *pid = started.dwProcessId;
    return true;
}

// The longest job a pipe carries.
static const size_t maxJobLength = 0x7fffff00u;

// A pipe for a child's job: its read end, which the child inherits, in
// *reading; its write end in *writing. The pipe's buffer is asked for the
// job's size, so that the job can be written whole before the child reads
// it.
static bool JobPipe(size_t length, HANDLE* reading, HANDLE* writing) {
    if (length > maxJobLength) return false;
    if (!CreatePipe(reading, writing, NULL, (DWORD)length + 4)) return false;
    // Only the read end goes to the child, which this process closes once
    // the child has started.
    SetHandleInformation(*reading, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return true;
}

// Writes the job's length (4 bytes, little-endian) and its bytes to the
// pipe, and closes it: the child has its read end, and reads the job
// first thing; a child that ended breaks the pipe, and the write fails.
static bool WriteJob(HANDLE pipe, const void* job, size_t length) {
    uint8_t header[4];
    WriteLe32(header, (uint32_t)length);
    bool written = WriteEveryByte(pipe, header, 4) && WriteEveryByte(pipe, job, length);
    CloseHandle(pipe);
    return written;
}

// The handles' variable's value: "<pipe> <folder> <starter>".
static void HandlesText(HANDLE pipe, HANDLE folder, HANDLE starter, WCHAR* text) {
    wsprintfW(text, L"%lu %lu %lu", (unsigned long)(ULONG_PTR)pipe, (unsigned long)(ULONG_PTR)folder,
              (unsigned long)(ULONG_PTR)starter);
}

bool HostStartBuilder(const char* variable, const char* const* removed, HostDirectory* directory,
                      const char* logName, HostFileLock* lock, const void* job, size_t length, unsigned long* pid) {
    HANDLE log = OpenIn(directory, logName, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, NULL);
    if (log == INVALID_HANDLE_VALUE) return false;
    HANDLE reading = NULL, writing = NULL;
    if (!JobPipe(length, &reading, &writing)) {
        CloseHandle(log);
        return false;
    }
    // The builder waits on this process's handle: signalled when it ends,
    // whatever way.
    HANDLE self = NULL;
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, SYNCHRONIZE, TRUE, 0);
    HANDLE inherited[5] = {InheritableCopy(log), reading, InheritableCopy(directory->handle), self,
                           lock != NULL ? InheritableCopy(lock->file) : NULL};
    CloseHandle(log);
    DWORD count = lock != NULL ? 5 : 4;
    bool ready = true;
    for (DWORD i = 0; i < count; i++) ready = ready && inherited[i] != NULL;
    HANDLE builder = NULL;
    bool started = false;
    if (ready) {
        WCHAR handles[64];
        HandlesText(reading, inherited[2], self, handles);
        ByteBuffer environment = {NULL, 0, 0};
        ChildEnvironment(variable, removed, handles, &environment);
        started = StartSelf(&environment, DETACHED_PROCESS | CREATE_NO_WINDOW | BELOW_NORMAL_PRIORITY_CLASS,
                            inherited[0], inherited, count, &builder, pid);
        FreeByteBuffer(&environment);
    }
    for (DWORD i = 0; i < count; i++)
        if (inherited[i] != NULL) CloseHandle(inherited[i]);
    if (!started) {
        CloseHandle(writing);
        return false;
    }
    CloseHandle(builder);
    return WriteJob(writing, job, length);
}

// Parses the next handle of the handles' variable's value at *text.
static HANDLE NextHandle(const WCHAR** text) {
    WCHAR* end = NULL;
    unsigned long value = wcstoul(*text, &end, 10);
    if (end == *text) return NULL;
    *text = end;
    return (HANDLE)(ULONG_PTR)value;
}

// Reads exactly count bytes from the pipe; false at an early end.
static bool ReadExactly(HANDLE pipe, void* bytes, size_t count) {
    for (size_t done = 0; done < count;) {
        DWORD part = count - done > 0x40000000u ? 0x40000000u : (DWORD)(count - done);
        DWORD got = 0;
        if (!ReadFile(pipe, (uint8_t*)bytes + done, part, &got, NULL) || got == 0) return false;
        done += got;
    }
    return true;
}

bool HostReceiveJob(ByteBuffer* job, HostDirectory** directory) {
    WCHAR value[64];
    DWORD length = GetEnvironmentVariableW(handlesVariable, value, sizeof value / sizeof value[0]);
    if (length == 0 || length >= sizeof value / sizeof value[0]) return false;
    // The dump this process may start gets handles of its own.
    SetEnvironmentVariableW(handlesVariable, NULL);
    const WCHAR* text = value;
    HANDLE pipe = NextHandle(&text);
    HANDLE folder = NextHandle(&text);
    HANDLE starter = NextHandle(&text);
    if (pipe == NULL || folder == NULL || *text != 0 || GetFileType(pipe) != FILE_TYPE_PIPE) return false;
    // The folder must be one HostOpenCacheDirectory could have opened.
    char* refusal = FolderRefusal(folder, "", NULL);
    WCHAR* final = refusal == NULL ? WideFinalPath(folder) : NULL;
    free(refusal);
    if (final == NULL) return false;
    // None of them reaches a process this one starts but by its list.
    SetHandleInformation(pipe, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(folder, HANDLE_FLAG_INHERIT, 0);
    uint8_t header[4];
    if (!ReadExactly(pipe, header, 4)) {
        free(final);
        return false;
    }
    size_t size = ReadLe32(header);
    if (size > maxJobLength) {
        free(final);
        return false;
    }
    size_t start = job->length;
    AppendZeros(job, size);
    bool read = ReadExactly(pipe, job->bytes + start, size);
    CloseHandle(pipe);
    char* path = read ? FinalPath(folder) : NULL;
    if (path == NULL) {
        free(final);
        return false;
    }
    if (starter != NULL) {
        SetHandleInformation(starter, HANDLE_FLAG_INHERIT, 0);
        receivedStarter = starter;
    }
    HostDirectory* received = (HostDirectory*)AllocOrExit(sizeof(HostDirectory));
    received->handle = folder;
    received->path = path;
    received->final = final;
    *directory = received;
    return true;
}

void HostAwaitStarter(void) {
    if (receivedStarter == NULL) return;
    WaitForSingleObject(receivedStarter, INFINITE);
    CloseHandle(receivedStarter);
    receivedStarter = NULL;
}

// Whether the file at path (UTF-16, as the system takes it) is the open
// file of information (its file index).
static bool SameFileAt(const WCHAR* path, const BY_HANDLE_FILE_INFORMATION* information) {
    HANDLE file = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION at;
    // The index alone: a handle opened before a rename may no longer tell
    // its volume (Wine).
    bool same = GetFileInformationByHandle(file, &at) && at.nFileIndexHigh == information->nFileIndexHigh &&
                at.nFileIndexLow == information->nFileIndexLow;
    CloseHandle(file);
    return same;
}

bool HostOutputRemoved(void) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION information;
    if (output == NULL || output == INVALID_HANDLE_VALUE || GetFileType(output) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(output, &information))
        return false;
    // Removed while open: its deletion pending until the last handle goes,
    // its last name gone already, or the name it was opened by (which
    // Wine still tells after a rename) no longer the same file.
    FILE_STANDARD_INFO standard;
    if (GetFileInformationByHandleEx(output, FileStandardInfo, &standard, sizeof standard) &&
        (standard.DeletePending || standard.NumberOfLinks == 0))
        return true;
    WCHAR* path = WideFinalPath(output);
    bool removed = path != NULL && !SameFileAt(path, &information);
    free(path);
    return removed;
}

int HostRunSelf(const char* variable, const char* const* removed, HostDirectory* directory, const void* job,
                size_t length) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == NULL || output == INVALID_HANDLE_VALUE) return -1;
    HANDLE reading = NULL, writing = NULL;
    if (!JobPipe(length, &reading, &writing)) return -1;
    // The dump writes to the same log as this process.
    HANDLE inherited[3] = {InheritableCopy(output), reading, InheritableCopy(directory->handle)};
    HANDLE dump = NULL;
    bool started = false;
    if (inherited[0] != NULL && inherited[2] != NULL) {
        WCHAR handles[64];
        HandlesText(reading, inherited[2], NULL, handles);
        ByteBuffer environment = {NULL, 0, 0};
        ChildEnvironment(variable, removed, handles, &environment);
        started = StartSelf(&environment, CREATE_NO_WINDOW | BELOW_NORMAL_PRIORITY_CLASS, inherited[0], inherited, 3,
                            &dump, NULL);
        FreeByteBuffer(&environment);
    }
    for (HANDLE handle : inherited)
        if (handle != NULL) CloseHandle(handle);
    if (!started) {
        CloseHandle(writing);
        return -1;
    }
    WriteJob(writing, job, length);
    WaitForSingleObject(dump, INFINITE);
    DWORD status = 1;
    if (!GetExitCodeProcess(dump, &status)) status = (DWORD)-1;
    CloseHandle(dump);
    return (int)status;
}
