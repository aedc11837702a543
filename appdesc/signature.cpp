// Telling a signed plain launcher from one with a jar appended: a
// code-signing tool appends the certificate table to the file and names it
// in the security directory of the PE headers.
#include "appdesc/signature.h"

#include <string.h>

static uint32_t Read32(const uint8_t* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

static unsigned Read16(const uint8_t* bytes) {
    return (unsigned)bytes[0] | (unsigned)bytes[1] << 8;
}

// Reads exactly size bytes at offset, or fails.
static bool ReadExactly(ByteReader read, void* source, uint64_t offset, void* buffer, size_t size) {
    return read(source, offset, buffer, size) == size;
}

// The offset of the PE signature, and where the optional header's data
// directories begin and how many there are; false when the headers are not
// a PE image's.
static bool FindDataDirectories(ByteReader read, void* source, uint64_t* directories, uint32_t* count) {
    uint8_t dos[0x40];
    if (!ReadExactly(read, source, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    uint64_t pe = Read32(dos + 0x3c);
    // The signature, the file header (20 bytes) and the optional header up
    // to its first data directory (the longer, PE32+ form: 112 bytes).
    uint8_t headers[4 + 20 + 112];
    if (!ReadExactly(read, source, pe, headers, 4 + 20 + 2) || memcmp(headers, "PE\0\0", 4) != 0) return false;
    unsigned optionalSize = Read16(headers + 4 + 16);
    unsigned magic = Read16(headers + 24);
    // The count of data directories lies just before the first of them.
    unsigned countAt = magic == 0x10b ? 92 : magic == 0x20b ? 108 : 0;
    if (countAt == 0 || optionalSize < countAt + 4) return false;
    if (!ReadExactly(read, source, pe + 24, headers + 24, countAt + 4)) return false;
    *count = Read32(headers + 24 + countAt);
    // The directories present must lie inside the optional header.
    uint64_t needed = (uint64_t)countAt + 4 + (uint64_t)*count * 8;
    if (needed > optionalSize) return false;
    *directories = pe + 24 + countAt + 4;
    return true;
}

bool UnsignedImageSize(ByteReader read, void* source, uint64_t fileSize, uint64_t* unsignedSize) {
    uint64_t directories = 0;
    uint32_t count = 0;
    if (!FindDataDirectories(read, source, &directories, &count) || count <= 4) return false;
    uint8_t security[8];
    if (!ReadExactly(read, source, directories + 4 * 8, security, sizeof security)) return false;
    uint64_t offset = Read32(security);
    uint64_t size = Read32(security + 4);
    if (size < 8 || offset + size != fileSize) return false;
    // The file must truly end there (the size known may be its low 32 bits).
    uint8_t beyond;
    if (read(source, fileSize, &beyond, 1) != 0) return false;
    for (uint64_t at = 0; at < size;) {
        uint8_t head[8];
        if (size - at < 8 || !ReadExactly(read, source, offset + at, head, sizeof head)) return false;
        uint64_t length = Read32(head);
        if (length < 8 || length > size - at) return false;
        at += (length + 7) & ~(uint64_t)7;
    }
    *unsignedSize = offset;
    return true;
}
