// Bytes: a buffer that grows as bytes are appended, numbers in the
// little-endian order of PE, ICO and ZIP files and in the big-endian order
// of class files, PNG images, SHA-256's words and big-endian ELF objects,
// and random access to bytes wherever they are kept (ByteSource). Pure over
// memory; the readers of the launcher and the pack command all read
// through it.
#ifndef BYTES_H
#define BYTES_H

#include <stddef.h>
#include <stdint.h>

// Bytes that grow as they are appended; doubling keeps appends linear.
// Start from {NULL, 0, 0}. Nothing terminates the bytes.
struct ByteBuffer {
    uint8_t* bytes;  // NULL while nothing was appended
    size_t length;
    size_t capacity;
};

void AppendBytes(ByteBuffer* buffer, const void* bytes, size_t length);
void AppendZeros(ByteBuffer* buffer, size_t count);
// Zero bytes up to the next multiple of alignment (a power of two).
void AlignBuffer(ByteBuffer* buffer, size_t alignment);
void AppendLe16(ByteBuffer* buffer, uint16_t value);
void AppendLe32(ByteBuffer* buffer, uint32_t value);

// Frees the bytes; the buffer is then {NULL, 0, 0}.
void FreeByteBuffer(ByteBuffer* buffer);

// value rounded up to a multiple of alignment (a power of two).
uint64_t AlignUp(uint64_t value, uint64_t alignment);

// Little-endian numbers at bytes; the caller checks that they lie inside
// its bytes.
uint16_t ReadLe16(const uint8_t* bytes);
uint32_t ReadLe32(const uint8_t* bytes);
uint64_t ReadLe64(const uint8_t* bytes);
void WriteLe16(uint8_t* bytes, uint16_t value);
void WriteLe32(uint8_t* bytes, uint32_t value);

// Big-endian numbers at bytes, checked by the caller as above.
uint16_t ReadBe16(const uint8_t* bytes);
uint32_t ReadBe32(const uint8_t* bytes);

// Named entries, as the launch record and the class-data builder's job
// keep them: a name's length (one byte, 1 to 255), the name, the value's
// length (4 bytes, little-endian) and the value.
void AppendNamedEntry(ByteBuffer* out, const char* name, const void* value, size_t valueLength);

// A named entry whose value is text (its bytes without the NUL).
void AppendNamedText(ByteBuffer* out, const char* name, const char* text);

// One named entry of bytes (length) from *position, which moves past it.
// Returns false at the end of the bytes, and when the entry does not fit in
// them (*damaged is then true).
struct NamedEntry {
    const uint8_t* name;
    size_t nameLength;
    const uint8_t* value;
    uint32_t valueLength;
};
bool NextNamedEntry(const uint8_t* bytes, size_t length, size_t* position, NamedEntry* entry, bool* damaged);

// Whether the entry's name is name.
bool EntryNamed(const NamedEntry* entry, const char* name);

// Random access to size bytes. readAt copies count bytes from offset
// into buffer and returns how many it copied: fewer than count only at the
// end of the bytes or on a read error.
struct ByteSource {
    uint64_t size;
    size_t (*readAt)(void* context, uint64_t offset, void* buffer, size_t count);
    void* context;
};

// Bytes in memory, for MemoryByteSource.
struct MemoryBytes {
    const void* bytes;
    size_t length;
};

// A source reading memory's bytes; memory must outlive the source.
ByteSource MemoryByteSource(const MemoryBytes* memory);

// Reads exactly count bytes at offset of source into buffer; false when
// fewer could be read.
bool ReadSourceExactly(const ByteSource* source, uint64_t offset, void* buffer, size_t count);

#endif
