// The pack command's files: the inputs it reads and checks, and the
// outputs it writes to temporary files and renames into place.
#include <stdlib.h>
#include <string.h>

#include "base/limits.h"
#include "jar/zipend.h"
#include "pack/ico.h"
#include "pack/pack.h"
#include "pack/packsteps.h"
#include "platform/cachehost.h"
#include "platform/host.h"
#include "platform/packhost.h"

bool IsZipArchive(const ByteSource* source) {
    uint8_t start[4];
    if (source->size < 4 + 22 || !ReadSourceExactly(source, 0, start, 4) || memcmp(start, "PK\x03\x04", 4) != 0)
        return false;
    ZipEnd end;
    if (!FindZipEnd(source, &end)) return false;
    // An archive of entries begins its directory with a central header.
    uint8_t directory[4];
    return end.entryCount == 0 || (ReadSourceExactly(source, end.directoryStart, directory, 4) &&
                                   memcmp(directory, "PK\x01\x02", 4) == 0);
}

// Reads the file at path, as stored, into bytes; false with packError
// naming the file (what it is, for the command's message) when it cannot be
// opened, is no regular file, or is longer than limit.
static bool ReadInput(const char* what, const char* path, uint64_t limit, ByteBuffer* bytes) {
    HostReadResult result = HostReadWholeFile(path, hostBytes, limit, hostLimitRefuses, bytes);
    if (result == hostReadTooLarge)
        return PackFail("cannot read the %s %s: it is longer than %d MiB", what, path, (int)(limit >> 20));
    if (result == hostReadNotOpened) return PackFail("cannot read the %s %s", what, path);
    return true;
}

const char* FileName(const char* path) {
    return PathName(path, "/" HOST_FILE_SEPARATOR_TEXT);
}

size_t StemLength(const char* name) {
    size_t length = strlen(name);
    if (length > 4 && name[length - 4] == '.' && (name[length - 3] | 0x20) == 'e' &&
        (name[length - 2] | 0x20) == 'x' && (name[length - 1] | 0x20) == 'e')
        return length - 4;
    return length;
}

// A new file next to path for its bytes, so that path is only ever
// replaced whole; its name in *temporary.
static HostNewFile* CreateTemporary(const char* path, bool executable, char** temporary) {
    for (int attempt = 0; attempt < 100; attempt++) {
        char* name = FormatText("%s.pack-%d.tmp", path, attempt);
        HostNewFile* file = HostCreateNewFile(name, executable);
        if (file != NULL) {
            *temporary = name;
            return file;
        }
        free(name);
    }
    return NULL;
}

// Writes the image, and the jar after it, to a temporary file beside path;
// its name in *temporary, or false with nothing left behind.
static bool WriteTemporary(const char* path, const ByteBuffer* image, const JarInput* jar, bool executable,
                           char** temporary) {
    HostNewFile* file = CreateTemporary(path, executable, temporary);
    if (file == NULL) return PackFail("cannot create a file beside %s", path);
    bool written = HostWriteNewFile(file, image->bytes, image->length);
    if (jar != NULL && jar->file != NULL) {
        uint8_t* piece = (uint8_t*)AllocOrExit(1 << 20);
        for (uint64_t at = 0; written && at < jar->length;) {
            size_t wanted = jar->length - at < (1u << 20) ? (size_t)(jar->length - at) : (size_t)(1 << 20);
            size_t read = HostReadFileAt(jar->file, at, piece, wanted);
            written = read == wanted && HostWriteNewFile(file, piece, read);
            at += read;
        }
        free(piece);
    }
    written = HostCloseNewFile(file) && written;
    if (!written) {
        HostRemoveFile(*temporary);
        return PackFail("cannot write %s", *temporary);
    }
    return true;
}

// Whether a and b both name one existing file (through links too): the
// same volume and the same index, as the class-data cache tells files
// apart.
static bool SameFile(const char* a, const char* b) {
    HostFileIdentity first, second;
    memset(&first, 0, sizeof first);
    memset(&second, 0, sizeof second);
    bool same = HostIdentifyFile(a, &first) && HostIdentifyFile(b, &second) && first.volume == second.volume &&
                first.index == second.index;
    free(first.realPath);
    free(second.realPath);
    return same;
}

bool ReadPackFiles(const PackRequest* request, PackFiles* files) {
    if (!ReadInput("base", request->base, maxPackBaseSize, &files->base)) return false;
    if (SameFile(request->base, request->out))
        return PackFail("--out %s is the base itself", request->out);
    if (request->icon != NULL) {
        if (!ReadInput("icon", request->icon, maxPackIconSize, &files->icon)) return false;
        ItemList<IconImage> images = {NULL, 0, 0};
        bool read = ReadIconFile(files->icon.bytes, files->icon.length, &images);
        FreeItemList(&images);
        if (!read) return PackFail("the icon %s is not an icon file: %s", request->icon, packError);
    }
    if (request->jar != NULL) {
        files->jar.file = HostOpenFile(request->jar);
        if (files->jar.file == NULL) return PackFail("cannot read the jar %s", request->jar);
        ByteSource source = HostFileSource(files->jar.file);
        files->jar.length = source.size;
        if (files->jar.length > maxPackJarSize) return PackFail("the jar %s is larger than 2 GiB", request->jar);
        if (!IsZipArchive(&source)) return PackFail("the jar %s is not a zip archive", request->jar);
    }
    if (request->jpif != NULL && !ReadInput("jpif file", request->jpif, maxJpifFileSize, &files->jpif)) return false;
    return true;
}

// Keeps the file at path under a temporary name beside it (a second link
// to it, else a copy), so that it can be put back; *kept is NULL when
// nothing is at path. False with packError saying why.
static bool KeepOld(const char* path, char** kept) {
    *kept = NULL;
    if (!HostPathExists(path, hostPathAnyLength)) return true;
    for (int attempt = 0; attempt < 100 && *kept == NULL; attempt++) {
        char* name = FormatText("%s.pack-old-%d.tmp", path, attempt);
        if (HostLinkFile(path, name)) {
            *kept = name;
            break;
        }
        if (HostPathExists(name, hostPathAnyLength)) {
            free(name);
            continue;
        }
        // No second link: a copy of its bytes.
        ByteBuffer bytes = {NULL, 0, 0};
        HostNewFile* copy = NULL;
        bool copied = HostReadWholeFile(path, hostBytes, maxPackKeptCopySize, hostLimitRefuses, &bytes) == hostReadWhole &&
                      (copy = HostCreateNewFile(name, false)) != NULL;
        if (copy != NULL) {
            copied = HostWriteNewFile(copy, bytes.bytes, bytes.length);
            copied = HostCloseNewFile(copy) && copied;
            if (!copied) HostRemoveFile(name);
        }
        FreeByteBuffer(&bytes);
        if (!copied) {
            free(name);
            return PackFail("cannot keep a copy of %s while it is replaced", path);
        }
        *kept = name;
    }
    if (*kept == NULL) return PackFail("cannot keep a copy of %s while it is replaced", path);
    return true;
}

bool WriteOutputs(const PackRequest* request, const char* outName, const char* stem, const ByteBuffer* image,
                  const PackFiles* files) {
    char* temporary = NULL;
    if (!WriteTemporary(request->out, image, request->jar != NULL ? &files->jar : NULL, true, &temporary)) {
        free(temporary);
        return false;
    }
    char* jpifPath = NULL;
    char* jpifTemporary = NULL;
    char* kept = NULL;
    bool written = true;
    if (request->jpif != NULL) {
        size_t directory = (size_t)(outName - request->out);
        jpifPath = FormatText("%.*s%s.jpif", (int)directory, request->out, stem);
        written = WriteTemporary(jpifPath, &files->jpif, NULL, false, &jpifTemporary) && KeepOld(jpifPath, &kept);
        if (written && !HostReplaceFile(jpifTemporary, jpifPath)) written = PackFail("cannot replace %s", jpifPath);
        if (!written) {
            if (jpifTemporary != NULL) HostRemoveFile(jpifTemporary);
            HostRemoveFile(temporary);
        }
    }
    if (written && !HostReplaceFile(temporary, request->out)) {
        HostRemoveFile(temporary);
        // The old jpif file back in its place, or none when there was none.
        if (jpifPath != NULL) {
            if (kept != NULL)
                HostReplaceFile(kept, jpifPath);
            else
                HostRemoveFile(jpifPath);
        }
        written = PackFail("cannot replace %s", request->out);
    }
    if (kept != NULL) HostRemoveFile(kept);
    free(temporary);
    free(jpifPath);
    free(jpifTemporary);
    free(kept);
    return written;
}
