// Host services of the pack command on POSIX systems.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/bytes.h"
#include "base/memory.h"
#include "platform/packhost.h"
#include "platform/posix/hostshared.h"

// Writes new files through an open descriptor, renames or links files by path, and turns UTF-8
// text into little-endian UTF-16. HostCreateNewFile hands out the handle, HostWriteNewFile writes
// through it, and HostCloseNewFile must end it, since that call closes the descriptor and frees
// the handle.
struct HostNewFile {
    int descriptor;
};

HostNewFile* HostCreateNewFile(const char* path, bool executable) {
    // O_EXCL makes an existing name, even a dangling link, a failure instead of overwriting it.
    int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, executable ? 0755 : 0644);
    if (descriptor < 0) return NULL;
    HostNewFile* file = (HostNewFile*)AllocOrExit(sizeof(HostNewFile));
    file->descriptor = descriptor;
    return file;
}

bool HostWriteNewFile(HostNewFile* file, const void* bytes, size_t size) {
    return WriteEveryByte(file->descriptor, bytes, size);
}

bool HostCloseNewFile(HostNewFile* file) {
    bool written = fsync(file->descriptor) == 0;
    // close stands first so that it runs even when fsync failed.
    written = close(file->descriptor) == 0 && written;
    free(file);
    return written;
}

bool HostReplaceFile(const char* from, const char* to) {
    return rename(from, to) == 0;
}

// Unlike rename, link fails when to already exists, and from keeps its name.
bool HostLinkFile(const char* from, const char* to) {
    return link(from, to) == 0;
}

void HostRemoveFile(const char* path) {
    unlink(path);
}

// UTF-8, strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
bool HostTextToUtf16(const char* text, ByteBuffer* utf16) {
    const unsigned char* c = (const unsigned char*)text;
    while (*c != '\0') {
        unsigned long point;
        int more;
        if (*c < 0x80) {
            point = *c;
            more = 0;
        } else if (*c >= 0xC2 && *c < 0xE0) {
            point = *c & 0x1F;
            more = 1;
        } else if (*c >= 0xE0 && *c < 0xF0) {
            point = *c & 0x0F;
            more = 2;
        } else if (*c >= 0xF0 && *c < 0xF5) {
            point = *c & 0x07;
            more = 3;
        } else {
            return false;
        }
        c++;
        for (int i = 0; i < more; i++, c++) {
            // The closing NUL fails this test too, so a sequence cut short never reads past the
            // text.
            if ((*c & 0xC0) != 0x80) return false;
            point = point << 6 | (*c & 0x3F);
        }
        // Two-byte overlongs need no test here: the lead bytes 0xC0 and 0xC1 were refused above.
        if ((more == 2 && point < 0x800) || (more == 3 && (point < 0x10000 || point > 0x10FFFF)) ||
            (point >= 0xD800 && point < 0xE000))
            return false;
        if (point >= 0x10000) {
            // U+1F600 leaves 0xF600, giving the pair 0xD83D, 0xDE00.
            point -= 0x10000;
            AppendLe16(utf16, (uint16_t)(0xD800 | point >> 10));
            AppendLe16(utf16, (uint16_t)(0xDC00 | (point & 0x3FF)));
        } else {
            AppendLe16(utf16, (uint16_t)point);
        }
    }
    return true;
}
