// Host services of the class-data cache on Windows, 32-bit and 64-bit.
// Paths are the process's code page, opened through their UTF-16 form.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "base/memory.h"
#include "base/text.h"
#include "platform/cachehost.h"
#include "platform/win32/hostshared.h"

// Identifies, dates, writes and locks files, and starts this executable again as a child process.
// Paths go in through SystemPath, whose wide text each function frees itself. HostWriteFileWhole
// fills a temporary file and renames it over the target, so that the target is not seen half
// written. HostStartBuilder and HostRunSelf both start the child through StartSelf: the first
// leaves it running with a handle that HostAwaitStarter waits on, the second waits for its exit
// code.
static int64_t FileTimeValue(FILETIME time) {
    return (int64_t)(((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime);
}

// The final path of an open file, without the "\\?\" the system puts
// before it (and "\\?\UNC\" made "\\" again).
static char* FinalPath(HANDLE file) {
    WCHAR buffer[MAX_PATH * 4];
    DWORD length = GetFinalPathNameByHandleW(file, buffer, sizeof buffer / sizeof buffer[0], 0);
    // When the buffer is too small the system returns the length it needs, which is no smaller
    // than the buffer, so one test covers failure and a path that is too long.
    if (length == 0 || length >= sizeof buffer / sizeof buffer[0]) return NULL;
    const WCHAR* path = buffer;
    if (wcsncmp(path, L"\\\\?\\UNC\\", 8) == 0) {
        // \\?\UNC\srv\share: six characters on, path points at the C, which becomes a backslash,
        // and the text reads \\srv\share.
        path += 6;
        buffer[6] = L'\\';
    } else if (wcsncmp(path, L"\\\\?\\", 4) == 0) {
        path += 4;
    }
    return ExactCodePageText(path);
}

// Fills identity only when it returns true. Even then realPath can be NULL: the final path may be
// too long for FinalPath's buffer or hold a character the code page lacks. Otherwise it is a new
// text.
bool HostIdentifyFile(const char* path, HostFileIdentity* identity) {
    WCHAR* wide = SystemPath(path);
    // No access rights are asked for, since only information is read, and
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory.
    HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, NULL);
    free(wide);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    bool known = GetFileInformationByHandle(file, &information) != 0;
    if (known) {
        identity->realPath = FinalPath(file);
        identity->directory = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        identity->size = ((uint64_t)information.nFileSizeHigh << 32) | information.nFileSizeLow;
        identity->modified = FileTimeValue(information.ftLastWriteTime);
        identity->changed = 0;
        identity->volume = information.dwVolumeSerialNumber;
        identity->index = ((uint64_t)information.nFileIndexHigh << 32) | information.nFileIndexLow;
    }
    CloseHandle(file);
    return known;
}

char* HostUserCacheDirectory(void) {
    const char* local = getenv("LOCALAPPDATA");
    if (local == NULL) return NULL;
    // Accepts C:\Users or \\srv\share, but neither C:Users, which depends on the current
    // directory, nor an empty value. Each && stops at the first mismatch, so a short text is not
    // read past its end.
    bool drive = ((local[0] >= 'A' && local[0] <= 'Z') || (local[0] >= 'a' && local[0] <= 'z')) && local[1] == ':' &&
                 local[2] == '\\';
    bool share = local[0] == '\\' && local[1] == '\\';
    return drive || share ? CopyText(local) : NULL;
}

bool HostMakePrivateDirectory(const char* path) {
    WCHAR* wide = SystemPath(path);
    // A new directory under the user's local application data takes its
    // access list, the user's alone.
    bool made = CreateDirectoryW(wide, NULL) != 0;
    // A directory that is already there counts as made, but a file does not, nor does a junction
    // or symbolic link, which would lead to another place.
    if (!made && GetLastError() == ERROR_ALREADY_EXISTS) {
        DWORD attributes = GetFileAttributesW(wide);
        made = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    }
    free(wide);
    return made;
}

// Opens path for writing: created new (when it must not be there) or
// always (emptied).
static HANDLE CreateForWriting(const char* path, DWORD disposition) {
    WCHAR* wide = SystemPath(path);
    HANDLE file = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
    free(wide);
    return file;
}

// CREATE_NEW tests and creates in one step, so of several processes trying the same path only one
// gets true.
bool HostCreateFileExclusively(const char* path) {
    HANDLE file = CreateForWriting(path, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Makes a read-only file writable, so that it can be replaced or removed.
static void ClearReadOnly(const WCHAR* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesW(path, attributes & ~(DWORD)FILE_ATTRIBUTE_READONLY);
}

// The read-only attribute of the target goes first, because MoveFileExW will not replace a
// read-only file. Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning
// into a copy.
bool HostRenameFile(const char* from, const char* to) {
    WCHAR* wideFrom = SystemPath(from);
    WCHAR* wideTo = SystemPath(to);
    ClearReadOnly(wideTo);
    bool renamed = MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING) != 0;
    free(wideFrom);
    free(wideTo);
    return renamed;
}

bool HostWriteFileWhole(const char* path, const void* bytes, size_t length) {
    // The temporary file lies beside the target, hence on the same volume, as the rename needs.
    // The process id keeps two processes writing the same path apart: process 1234 writes
    // path.1234.tmp.
    char* temporary = FormatText("%s.%lu.tmp", path, (unsigned long)GetCurrentProcessId());
    HANDLE file = CreateForWriting(temporary, CREATE_ALWAYS);
    bool written = file != INVALID_HANDLE_VALUE && WriteEveryByte(file, bytes, length);
    // The file must be closed before the rename, since it was opened without FILE_SHARE_DELETE.
    // CloseHandle stands before the && so that it runs after a failed write too.
    if (file != INVALID_HANDLE_VALUE) written = CloseHandle(file) != 0 && written;
    written = written && HostRenameFile(temporary, path);
    if (!written) HostDeleteFile(temporary);
    free(temporary);
    return written;
}

void HostDeleteFile(const char* path) {
    WCHAR* wide = SystemPath(path);
    ClearReadOnly(wide);
    DeleteFileW(wide);
    free(wide);
}

// Moves only the last write time, the one HostFileAge measures from. FILE_WRITE_ATTRIBUTES is
// enough for that, and OPEN_EXISTING makes a missing file a failure instead of creating it.
bool HostTouchFile(const char* path) {
    WCHAR* wide = SystemPath(path);
    HANDLE file = CreateFileW(wide, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    free(wide);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    bool touched = SetFileTime(file, NULL, NULL, &now) != 0;
    CloseHandle(file);
    return touched;
}

// The division drops fractions: a difference of 25000000 intervals gives 2 seconds. A write time
// in the future gives a negative age or zero, and on failure *seconds stays as it was.
bool HostFileAge(const char* path, int64_t* seconds) {
    WCHAR* wide = SystemPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    bool there = GetFileAttributesExW(wide, GetFileExInfoStandard, &data) != 0;
    free(wide);
    if (!there) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // File times count 100-nanosecond intervals.
    *seconds = (FileTimeValue(now) - FileTimeValue(data.ftLastWriteTime)) / 10000000;
    return true;
}

// Holds the open handle that carries the lock; the lock lasts as long as the handle stays open.
struct HostFileLock {
    HANDLE file;
};

HostFileLock* HostTryLock(const char* path) {
    WCHAR* wide = SystemPath(path);
    // The file is created if needed and shared for reading and writing, so that a second process
    // can open it too and is turned away by LockFileEx. Deletion is not shared, so the file stays
    // in place while the lock is held.
    HANDLE file = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    free(wide);
    if (file == INVALID_HANDLE_VALUE) return NULL;
    OVERLAPPED at;
    memset(&at, 0, sizeof at);
    // Locks one byte at offset 0, which works on an empty file as well, since a locked range may
    // lie past the end. When another handle holds it, the call fails at once instead of waiting.
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        CloseHandle(file);
        return NULL;
    }
    HostFileLock* lock = (HostFileLock*)AllocOrExit(sizeof(HostFileLock));
    lock->file = file;
    return lock;
}

void HostReleaseLock(HostFileLock* lock) {
    // Closing the handle gives up the lock; the file itself stays for the next HostTryLock.
    CloseHandle(lock->file);
    free(lock);
}

// The environment variable a builder finds its starter's process handle
// in: the handle is signalled once the starter has ended.
static const char* const starterVariable = "JPIF_CLASS_DATA_STARTER";

// Starts this executable, with no argument, variable=value in its
// environment and its standard streams on output, inheriting only the
// handles of the list; the process's handle into *process.
static bool StartSelf(const char* variable, const char* value, DWORD flags, HANDLE output, HANDLE* inherited,
                      DWORD inheritedCount, HANDLE* process, unsigned long* pid) {
    const WCHAR* image = OwnWidePath();
    size_t length = wcslen(image);
    if (length == 0) return false;
    // Three more than the path: two quotes, which keep a path with blanks one argument, and the
    // closing null. It is a buffer of its own because CreateProcessW may write to its command
    // line.
    WCHAR* commandLine = (WCHAR*)AllocOrExit(sizeof(WCHAR) * (length + 3));
    commandLine[0] = L'"';
    memcpy(commandLine + 1, image, sizeof(WCHAR) * length);
    commandLine[length + 1] = L'"';
    commandLine[length + 2] = 0;

    SIZE_T size = 0;
    // This first call is expected to fail; it only reports how many bytes the list needs.
    InitializeProcThreadAttributeList(NULL, 1, 0, &size);
    LPPROC_THREAD_ATTRIBUTE_LIST attributes = (LPPROC_THREAD_ATTRIBUTE_LIST)AllocOrExit(size);
    // The list keeps a pointer to inherited, not a copy, so the caller's array must live until the
    // process is started. The handles in it must be inheritable themselves.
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
    // The variable reaches the new process through this one's environment,
    // for the moment of the start.
    SetEnvironmentVariableA(variable, value);
    bool running = ready && CreateProcessW(image, commandLine, NULL, NULL, TRUE, flags | EXTENDED_STARTUPINFO_PRESENT,
                                           NULL, NULL, &startup.StartupInfo, &started);
    // Removed whether or not the start worked, so that later children do not take on the variable.
    SetEnvironmentVariableA(variable, NULL);
    if (ready) DeleteProcThreadAttributeList(attributes);
    free(attributes);
    free(commandLine);
    if (!running) return false;
    // The thread's handle is of no use here; the process's handle passes to the caller, who must
    // close it.
    CloseHandle(started.hThread);
    *process = started.hProcess;
    if (pid != NULL) *pid = started.dwProcessId;
    return true;
}

bool HostStartBuilder(const char* variable, const char* value, const char* logPath, unsigned long* pid) {
    WCHAR* wide = SystemPath(logPath);
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), NULL, TRUE};
    // OPEN_EXISTING means the log must have been created before. With appending access alone, what
    // the builder writes goes to the end of the file.
    HANDLE log = CreateFileW(wide, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    free(wide);
    if (log == INVALID_HANDLE_VALUE) return false;
    // The builder waits on this process's handle: signalled when it ends,
    // whatever way.
    HANDLE self = NULL;
    // GetCurrentProcess gives a pseudo handle that would mean the builder itself once used there.
    // The duplicate is a real, inheritable handle that permits waiting and nothing else.
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, SYNCHRONIZE, TRUE, 0)) {
        CloseHandle(log);
        return false;
    }
    char handleText[24];
    // An inherited handle has the same value in the child, so its number is all the builder needs.
    // Windows handles have 32 significant bits, so an unsigned long holds them on 64-bit too:
    // 0x1A4 is passed as 420.
    wsprintfA(handleText, "%lu", (unsigned long)(ULONG_PTR)self);
    SetEnvironmentVariableA(starterVariable, handleText);
    HANDLE inherited[2] = {log, self};
    HANDLE builder = NULL;
    bool started = StartSelf(variable, value, DETACHED_PROCESS | CREATE_NO_WINDOW | BELOW_NORMAL_PRIORITY_CLASS, log,
                             inherited, 2, &builder, pid);
    SetEnvironmentVariableA(starterVariable, NULL);
    // Closes this process's copies only; a builder that has started keeps its own.
    CloseHandle(self);
    CloseHandle(log);
    if (started) CloseHandle(builder);
    return started;
}

// Returns at once when the variable is not set, as in a process HostStartBuilder did not start.
// Otherwise it waits without limit and then closes the inherited handle.
void HostAwaitStarter(void) {
    const char* text = getenv(starterVariable);
    if (text == NULL) return;
    HANDLE starter = (HANDLE)(ULONG_PTR)strtoul(text, NULL, 10);
    WaitForSingleObject(starter, INFINITE);
    CloseHandle(starter);
}

// Blocks until the child ends and returns its exit code, or -1 when there is no standard output to
// give it, it did not start or its code cannot be read.
int HostRunSelf(const char* variable, const char* value) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == NULL || output == INVALID_HANDLE_VALUE) return -1;
    // Inheritable for the child, which writes to the same log.
    SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    HANDLE dump = NULL;
    if (!StartSelf(variable, value, CREATE_NO_WINDOW | BELOW_NORMAL_PRIORITY_CLASS, output, &output, 1, &dump, NULL))
        return -1;
    WaitForSingleObject(dump, INFINITE);
    DWORD status = 1;
    if (!GetExitCodeProcess(dump, &status)) status = (DWORD)-1;
    CloseHandle(dump);
    return (int)status;
}
