// Host services of the pack command on Windows, a console program.
#include <windows.h>

#include <stdlib.h>

#include "base/bytes.h"
#include "base/memory.h"
#include "platform/packhost.h"
#include "platform/win32/hostshared.h"
#include "platform/win32/variant.h"

// The host functions of the launcher that the pack command links write
// their messages to the standard error stream, as a console program's.
const bool hostMessagesToStandardError = true;

struct HostNewFile {
    HANDLE handle;
};

HostNewFile* HostCreateNewFile(const char* path, bool) {
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == INVALID_HANDLE_VALUE) return NULL;
    HostNewFile* file = (HostNewFile*)AllocOrExit(sizeof(HostNewFile));
    file->handle = handle;
    return file;
}

bool HostWriteNewFile(HostNewFile* file, const void* bytes, size_t size) {
    return WriteEveryByte(file->handle, bytes, size);
}

bool HostCloseNewFile(HostNewFile* file) {
    bool written = FlushFileBuffers(file->handle) != 0;
    written = CloseHandle(file->handle) != 0 && written;
    free(file);
    return written;
}

bool HostReplaceFile(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool HostLinkFile(const char* from, const char* to) {
    return CreateHardLinkA(to, from, NULL) != 0;
}

void HostRemoveFile(const char* path) {
    DeleteFileA(path);
}

// One file: the same volume and the same file index.
bool HostSameFile(const char* a, const char* b) {
    BY_HANDLE_FILE_INFORMATION first, second;
    const char* paths[2] = {a, b};
    BY_HANDLE_FILE_INFORMATION* infos[2] = {&first, &second};
    for (int i = 0; i < 2; i++) {
        HANDLE handle = CreateFileA(paths[i], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
        if (handle == INVALID_HANDLE_VALUE) return false;
        bool known = GetFileInformationByHandle(handle, infos[i]) != 0;
        CloseHandle(handle);
        if (!known) return false;
    }
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// The system's code page, as the C library's command line is.
bool HostTextToUtf16(const char* text, ByteBuffer* utf16) {
    if (text[0] == '\0') return true;
    int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, NULL, 0);
    if (units <= 0) return false;
    WCHAR* wide = (WCHAR*)AllocOrExit(sizeof(WCHAR) * (size_t)units);
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, wide, units);
    for (int i = 0; i + 1 < units; i++) AppendLe16(utf16, (uint16_t)wide[i]);
    free(wide);
    return true;
}
