// Growing bytes, little- and big-endian numbers and byte sources.
#include "base/bytes.h"

#include <stdlib.h>
#include <string.h>

#include "base/memory.h"

// A buffer of bytes starts at 64 of them, as a text does.
static void ReserveBytes(ByteBuffer* buffer, size_t extra) {
    GrowItems(&buffer->bytes, buffer->length, buffer->length + extra, &buffer->capacity, (size_t)64);
}

// With a length of zero nothing is copied, so bytes may then be NULL.
void AppendBytes(ByteBuffer* buffer, const void* bytes, size_t length) {
    // Room comes first: growing may move the block, so buffer->bytes is read only afterwards.
    ReserveBytes(buffer, length);
    if (length != 0) memcpy(buffer->bytes + buffer->length, bytes, length);
    buffer->length += length;
}

void AppendZeros(ByteBuffer* buffer, size_t count) {
    ReserveBytes(buffer, count);
    if (count != 0) memset(buffer->bytes + buffer->length, 0, count);
    buffer->length += count;
}

void AlignBuffer(ByteBuffer* buffer, size_t alignment) {
    // At length 13 with alignment 8 this adds 3 zeros; an aligned length adds none.
    AppendZeros(buffer, (size_t)(AlignUp(buffer->length, alignment) - buffer->length));
}

void AppendLe16(ByteBuffer* buffer, uint16_t value) {
    uint8_t bytes[2];
    WriteLe16(bytes, value);
    AppendBytes(buffer, bytes, sizeof bytes);
}

void AppendLe32(ByteBuffer* buffer, uint32_t value) {
    uint8_t bytes[4];
    WriteLe32(bytes, value);
    AppendBytes(buffer, bytes, sizeof bytes);
}

void FreeByteBuffer(ByteBuffer* buffer) {
    free(buffer->bytes);
    // The cleared fields leave an empty buffer that can be filled or freed again.
    buffer->bytes = NULL;
    buffer->length = 0;
    buffer->capacity = 0;
}

// The alignment must be a power of two, since the mask clears the low bits: 13 to 8 is 20 & ~7 =
// 16.
uint64_t AlignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

uint16_t ReadLe16(const uint8_t* bytes) {
    return (uint16_t)(bytes[0] | bytes[1] << 8);
}

uint32_t ReadLe32(const uint8_t* bytes) {
    // Each byte is widened before its shift, as a top byte of 0x80 or more would not fit a signed
    // int.
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

uint64_t ReadLe64(const uint8_t* bytes) {
    return (uint64_t)ReadLe32(bytes) | (uint64_t)ReadLe32(bytes + 4) << 32;
}

uint16_t ReadBe16(const uint8_t* bytes) {
    return (uint16_t)(bytes[0] << 8 | bytes[1]);
}

uint32_t ReadBe32(const uint8_t* bytes) {
    return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
}

void WriteLe16(uint8_t* bytes, uint16_t value) {
    bytes[0] = (uint8_t)value;
    bytes[1] = (uint8_t)(value >> 8);
}

void WriteLe32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; i++) bytes[i] = (uint8_t)(value >> (8 * i));
}

static size_t ReadMemoryAt(void* context, uint64_t offset, void* buffer, size_t count) {
    const MemoryBytes* memory = (const MemoryBytes*)context;
    // This check keeps the subtraction below from wrapping. Near the end the read is short: 4
    // bytes at offset 8 of 10 give 2.
    if (offset >= memory->length) return 0;
    size_t available = memory->length - (size_t)offset;
    size_t copied = count < available ? count : available;
    memcpy(buffer, (const char*)memory->bytes + offset, copied);
    return copied;
}

ByteSource MemoryByteSource(const MemoryBytes* memory) {
    // The source keeps the pointer, so memory must outlive it; ReadMemoryAt makes it const again.
    ByteSource source = {memory->length, ReadMemoryAt, (void*)memory};
    return source;
}

bool ReadSourceExactly(const ByteSource* source, uint64_t offset, void* buffer, size_t count) {
    return source->readAt(source->context, offset, buffer, count) == count;
}

// The name needs 1 to 255 bytes, as one byte holds its length and NextNamedEntry takes zero for
// damage. "main" with a 3-byte value takes 1 + 4 + 4 + 3 = 12 bytes.
void AppendNamedEntry(ByteBuffer* out, const char* name, const void* value, size_t valueLength) {
    uint8_t nameLength = (uint8_t)strlen(name);
    AppendBytes(out, &nameLength, 1);
    AppendBytes(out, name, nameLength);
    AppendLe32(out, (uint32_t)valueLength);
    AppendBytes(out, value, valueLength);
}

void AppendNamedText(ByteBuffer* out, const char* name, const char* text) {
    AppendNamedEntry(out, name, text, strlen(text));
}

// False means the end or, with damaged set, a broken entry; position moves only on success. The
// entry points into bytes, which must outlive it.
bool NextNamedEntry(const uint8_t* bytes, size_t length, size_t* position, NamedEntry* entry, bool* damaged) {
    *damaged = false;
    size_t at = *position;
    if (at >= length) return false;
    size_t nameLength = bytes[at];
    // The 4 is the value length's own field, which must fit too before it is read.
    if (nameLength == 0 || length - at - 1 < nameLength + 4) {
        *damaged = true;
        return false;
    }
    entry->name = bytes + at + 1;
    entry->nameLength = nameLength;
    entry->valueLength = ReadLe32(entry->name + nameLength);
    entry->value = entry->name + nameLength + 4;
    // Comparing with what is left avoids a sum that could overflow.
    size_t rest = length - (size_t)(entry->value - bytes);
    if (entry->valueLength > rest) {
        *damaged = true;
        return false;
    }
    *position = (size_t)(entry->value - bytes) + entry->valueLength;
    return true;
}

bool EntryNamed(const NamedEntry* entry, const char* name) {
    // The stored name has no terminator, so the lengths must match before the bytes are compared.
    return entry->nameLength == strlen(name) && memcmp(entry->name, name, entry->nameLength) == 0;
}
