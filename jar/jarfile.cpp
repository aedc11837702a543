// Reading one entry of a jar (its manifest, its main class): the ZIP
// structures a jar is made of, read from its end, and zlib's raw inflate
// for a deflated entry.
#include "jar/jarfile.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// Only the in-memory part of zlib's interface (no gz* file functions), which
// brings in no system header.
#define Z_SOLO
#include <zlib.h>

#include "base/limits.h"
#include "base/memory.h"
#include "jar/zipend.h"

// ---- Reading through a window -----------------------------------------

// The fixed part of each record, and the marks that begin them.
enum {
    centralHeaderSize = 46,
    localHeaderSize = 30,
    // The central directory is read in blocks of this size, and so is the
    // entry's data.
    windowCapacity = 1 << 17,
};
static const uint32_t centralHeaderMark = 0x02014b50;
static const uint32_t localHeaderMark = 0x04034b50;

// Flag bits: encrypted (0), sizes in a descriptor after the data (3),
// strongly encrypted (6), central directory encrypted (13).
enum { encryptedFlags = 0x0001 | 0x0040 | 0x2000, descriptorFlag = 0x0008 };


// The bytes of the source last read, for the many small reads of the
// central directory.
struct JarReader {
    const ByteSource* source;
    unsigned char* window;
    size_t capacity;
    uint64_t windowStart;
    size_t windowLength;
};

// The count bytes at offset (count <= the window's capacity), read again
// only when the window does not hold them already; NULL when they pass the
// end of the source or the source reads short. The bytes stay valid until
// the next read.
static const unsigned char* ReadJarBytes(JarReader* reader, uint64_t offset, size_t count) {
    uint64_t size = reader->source->size;
    if (offset > size || count > size - offset || count > reader->capacity) return NULL;
    if (offset >= reader->windowStart && offset - reader->windowStart <= reader->windowLength &&
        count <= reader->windowLength - (size_t)(offset - reader->windowStart))
        return reader->window + (offset - reader->windowStart);
    size_t wanted = size - offset < reader->capacity ? (size_t)(size - offset) : reader->capacity;
    reader->windowLength = 0;
    size_t read = reader->source->readAt(reader->source->context, offset, reader->window, wanted);
    if (read != wanted) return NULL;
    reader->windowStart = offset;
    reader->windowLength = wanted;
    return reader->window;
}

// ---- The structures ---------------------------------------------------

// Where the jar's central directory is.
struct CentralDirectory {
    uint64_t jarStart;  // the jar's offset 0 within the source
    uint64_t start;     // the central directory, up to the end record
    uint64_t end;
    uint64_t entryCount;
};

// The entry the reader looks for: its name, exactly as the central
// directory holds it.
struct EntryName {
    const char* text;
    size_t length;
};

// What the central directory says of the entry.
struct CentralEntry {
    uint16_t flags;
    uint16_t method;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t size;
    uint64_t localHeader;  // within the source
};

// The central directory the archive's end records describe.
static bool FindCentralDirectory(const ByteSource* source, CentralDirectory* directory) {
    ZipEnd end;
    if (!FindZipEnd(source, &end) || !end.oneDisk) return false;
    directory->start = end.directoryStart;
    directory->end = end.directoryEnd;
    directory->jarStart = end.archiveStart;
    directory->entryCount = end.entryCount;
    return true;
}

// Walks the central directory from entry to entry, which must lead exactly
// to the end record, and notes the first entry of the name.
static bool FindCentralEntry(JarReader* reader, const CentralDirectory* directory, const EntryName* wanted,
                             bool* found, CentralEntry* entry) {
    *found = false;
    uint64_t at = directory->start;
    for (uint64_t i = 0; i < directory->entryCount; i++) {
        if (directory->end - at < centralHeaderSize) return false;
        const unsigned char* header = ReadJarBytes(reader, at, centralHeaderSize);
        if (header == NULL || ReadLe32(header) != centralHeaderMark) return false;
        uint16_t nameLength = ReadLe16(header + 28);
        uint64_t entryLength =
            (uint64_t)centralHeaderSize + nameLength + ReadLe16(header + 30) + ReadLe16(header + 32);
        if (directory->end - at < entryLength) return false;
        if (!*found && nameLength == wanted->length) {
            CentralEntry candidate;
            candidate.flags = ReadLe16(header + 8);
            candidate.method = ReadLe16(header + 10);
            candidate.crc = ReadLe32(header + 16);
            candidate.compressedSize = ReadLe32(header + 20);
            candidate.size = ReadLe32(header + 24);
            uint16_t startDisk = ReadLe16(header + 34);
            uint32_t localOffset = ReadLe32(header + 42);
            const unsigned char* name = ReadJarBytes(reader, at + centralHeaderSize, wanted->length);
            if (name == NULL) return false;
            if (memcmp(name, wanted->text, wanted->length) == 0) {
                if (startDisk != 0 || candidate.compressedSize == 0xFFFFFFFF || candidate.size == 0xFFFFFFFF ||
                    localOffset == 0xFFFFFFFF)
                    return false;
                if (localOffset > directory->start - directory->jarStart) return false;
                candidate.localHeader = directory->jarStart + localOffset;
                *entry = candidate;
                *found = true;
            }
        }
        at += entryLength;
    }
    return at == directory->end;
}

// Checks the entry's local header against the central directory and
// returns where its data begins.
static bool FindEntryData(JarReader* reader, const CentralDirectory* directory, const EntryName* wanted,
                          const CentralEntry* entry, uint64_t* dataStart) {
    if (directory->start - entry->localHeader < localHeaderSize) return false;
    const unsigned char* header = ReadJarBytes(reader, entry->localHeader, localHeaderSize);
    if (header == NULL || ReadLe32(header) != localHeaderMark) return false;
    uint16_t flags = ReadLe16(header + 6);
    uint32_t crc = ReadLe32(header + 14), compressedSize = ReadLe32(header + 18), size = ReadLe32(header + 22);
    uint16_t nameLength = ReadLe16(header + 26), extraLength = ReadLe16(header + 28);
    if ((flags & encryptedFlags) != 0 || ReadLe16(header + 8) != entry->method) return false;
    if (compressedSize == 0xFFFFFFFF || size == 0xFFFFFFFF) return false;
    if ((flags & descriptorFlag) == 0 &&
        (crc != entry->crc || compressedSize != entry->compressedSize || size != entry->size))
        return false;
    if (nameLength != wanted->length) return false;
    uint64_t start = entry->localHeader + localHeaderSize + nameLength + extraLength;
    if (start > directory->start || entry->compressedSize > directory->start - start) return false;
    const unsigned char* name = ReadJarBytes(reader, entry->localHeader + localHeaderSize, nameLength);
    if (name == NULL || memcmp(name, wanted->text, wanted->length) != 0) return false;
    *dataStart = start;
    return true;
}

// ---- The entry's data -------------------------------------------------

static voidpf AllocForZlib(voidpf opaque, uInt items, uInt size) {
    (void)opaque;
    if (size != 0 && items > SIZE_MAX / size) return Z_NULL;
    return AllocOrExit((size_t)items * size);
}

static void FreeForZlib(voidpf opaque, voidpf block) {
    (void)opaque;
    free(block);
}

// Where an entry's bytes go: a text (a manifest's) or bytes (a class
// file's); the other is NULL.
struct EntryOutput {
    TextBuffer* text;
    ByteBuffer* bytes;
};

static void AppendEntryOutput(EntryOutput* out, const void* bytes, size_t count) {
    if (out->text != NULL)
        AppendText(out->text, (const char*)bytes, count);
    else
        AppendBytes(out->bytes, bytes, count);
}

// Appends the stored data of size bytes at start.
static bool CopyStored(JarReader* reader, uint64_t start, uint32_t size, EntryOutput* out, uLong* crc) {
    uint64_t done = 0;
    while (done < size) {
        size_t count = size - done < reader->capacity ? (size_t)(size - done) : reader->capacity;
        const unsigned char* bytes = ReadJarBytes(reader, start + done, count);
        if (bytes == NULL) return false;
        *crc = crc32(*crc, bytes, (uInt)count);
        AppendEntryOutput(out, bytes, count);
        done += count;
    }
    return true;
}

// Inflates the deflated data at start, which must be exactly the entry's
// compressed size and make exactly its size.
static bool Inflate(JarReader* reader, uint64_t start, const CentralEntry* entry, EntryOutput* out,
                    uLong* crc) {
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    stream.zalloc = AllocForZlib;
    stream.zfree = FreeForZlib;
    // Raw deflate data: no zlib header or trailer.
    if (inflateInit2(&stream, -15) != Z_OK) return false;
    uint64_t unread = entry->compressedSize;
    uint64_t made = 0;
    bool sound = false;
    unsigned char output[8192];
    for (;;) {
        if (stream.avail_in == 0 && unread != 0) {
            size_t count = unread < reader->capacity ? (size_t)unread : reader->capacity;
            const unsigned char* input =
                ReadJarBytes(reader, start + (entry->compressedSize - unread), count);
            if (input == NULL) break;
            stream.next_in = (Bytef*)input;
            stream.avail_in = (uInt)count;
            unread -= count;
        }
        stream.next_out = output;
        stream.avail_out = sizeof output;
        int status = inflate(&stream, Z_NO_FLUSH);
        size_t count = sizeof output - stream.avail_out;
        if (count > entry->size - made) break;
        *crc = crc32(*crc, output, (uInt)count);
        AppendEntryOutput(out, output, count);
        made += count;
        if (status == Z_STREAM_END) {
            sound = made == entry->size && stream.avail_in == 0 && unread == 0;
            break;
        }
        // Damaged data, or data that ends before its stream does.
        if (status != Z_OK) break;
    }
    inflateEnd(&stream);
    return sound;
}

// ReadJarEntry and ReadJarEntryBytes: the entry appended to out.
static JarEntryRead ReadEntry(const ByteSource* source, const char* name, uint32_t limit, EntryOutput* out) {
    size_t lengthBefore = out->text != NULL ? out->text->length : out->bytes->length;
    EntryName wanted = {name, strlen(name)};
    JarReader reader;
    reader.source = source;
    reader.capacity = source->size < windowCapacity ? (size_t)source->size : (size_t)windowCapacity;
    reader.window = (unsigned char*)AllocOrExit(reader.capacity);
    reader.windowStart = 0;
    reader.windowLength = 0;
    CentralDirectory directory;
    CentralEntry entry;
    uint64_t dataStart = 0;
    bool found = false;
    JarEntryRead result = jarDamaged;
    if (FindCentralDirectory(source, &directory) && FindCentralEntry(&reader, &directory, &wanted, &found, &entry)) {
        if (!found) {
            result = jarEntryMissing;
        } else if ((entry.flags & encryptedFlags) == 0 && entry.size > limit) {
            result = jarEntryTooLarge;
        } else {
            uLong crc = crc32(0L, Z_NULL, 0);
            bool sound = (entry.flags & encryptedFlags) == 0 && FindEntryData(&reader, &directory, &wanted, &entry, &dataStart);
            if (sound && entry.method == 0)
                sound = entry.compressedSize == entry.size && CopyStored(&reader, dataStart, entry.size, out, &crc);
            else if (sound && entry.method == 8)
                sound = Inflate(&reader, dataStart, &entry, out, &crc);
            else
                sound = false;
            if (sound && crc == entry.crc) result = jarEntryRead;
        }
    }
    free(reader.window);
    if (result != jarEntryRead && out->text != NULL && out->text->length != lengthBefore) {
        out->text->length = lengthBefore;
        out->text->text[lengthBefore] = '\0';
    }
    if (result != jarEntryRead && out->bytes != NULL) out->bytes->length = lengthBefore;
    return result;
}

JarEntryRead ReadJarEntry(const ByteSource* source, const char* name, uint32_t limit, TextBuffer* text) {
    EntryOutput out = {text, NULL};
    return ReadEntry(source, name, limit, &out);
}

JarEntryRead ReadJarEntryBytes(const ByteSource* source, const char* name, uint32_t limit, ByteBuffer* bytes) {
    EntryOutput out = {NULL, bytes};
    return ReadEntry(source, name, limit, &out);
}

bool ReadJarManifest(const ByteSource* source, TextBuffer* manifest) {
    JarEntryRead result = ReadJarEntry(source, JAR_MANIFEST_NAME, maxManifestSize, manifest);
    return result == jarEntryRead || result == jarEntryMissing;
}

char* ClassEntryName(const char* className) {
    char* slashed = CopyText(className);
    for (char* c = slashed; *c != '\0'; c++)
        if (*c == '.') *c = '/';
    char* name = FormatText("%s.class", slashed);
    free(slashed);
    return name;
}

int ClassFileMajorVersion(const uint8_t* bytes, size_t length) {
    // The magic 0xCAFEBABE, the minor version, then the major one.
    if (length < 8 || ReadBe32(bytes) != 0xCAFEBABE) return 0;
    return ReadBe16(bytes + 6);
}
