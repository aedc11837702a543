// Host services of the pack command on Windows, a console program. Paths
// are the process's code page, given to the system's file functions in
// their UTF-16 form (SystemPath), as the launcher's own, so that the
// command writes every path the launcher reads: a long one too.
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
    WCHAR* wide = SystemPath(path);
    HANDLE handle = CreateFileW(wide, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    free(wide);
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
    WCHAR* wideFrom = SystemPath(from);
    WCHAR* wideTo = SystemPath(to);
    bool replaced = MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    free(wideFrom);
    free(wideTo);
    return replaced;
}

bool HostLinkFile(const char* from, const char* to) {
    WCHAR* wideFrom = SystemPath(from);
    WCHAR* wideTo = SystemPath(to);
    bool linked = CreateHardLinkW(wideTo, wideFrom, NULL) != 0;
    free(wideFrom);
    free(wideTo);
    return linked;
}

void HostRemoveFile(const char* path) {
    WCHAR* wide = SystemPath(path);
    DeleteFileW(wide);
    free(wide);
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
