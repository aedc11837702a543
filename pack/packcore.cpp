// What the parts of the pack command share.
#include "pack/packcore.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

char* packError;

bool PackFail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = FormatTextList(format, args);
    va_end(args);
    free(packError);
    packError = text;
    return false;
}

uint16_t Get16(const uint8_t* bytes) {
    return (uint16_t)(bytes[0] | bytes[1] << 8);
}

uint32_t Get32(const uint8_t* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

void Put16(uint8_t* bytes, uint16_t value) {
    bytes[0] = (uint8_t)value;
    bytes[1] = (uint8_t)(value >> 8);
}

void Put32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; i++) bytes[i] = (uint8_t)(value >> (8 * i));
}

void Append16(TextBuffer* buffer, uint16_t value) {
    uint8_t bytes[2];
    Put16(bytes, value);
    AppendText(buffer, (const char*)bytes, 2);
}

void Append32(TextBuffer* buffer, uint32_t value) {
    uint8_t bytes[4];
    Put32(bytes, value);
    AppendText(buffer, (const char*)bytes, 4);
}

void AppendBytes(TextBuffer* buffer, const void* bytes, size_t length) {
    AppendText(buffer, (const char*)bytes, length);
}

void AppendZeros(TextBuffer* buffer, size_t count) {
    static const char zeros[4096] = {0};
    if (count <= sizeof zeros) {
        AppendText(buffer, zeros, count);
        return;
    }
    // One append, so that the buffer grows once.
    char* block = (char*)AllocOrExit(count);
    memset(block, 0, count);
    AppendText(buffer, block, count);
    free(block);
}

void AlignBuffer(TextBuffer* buffer, size_t alignment) {
    AppendZeros(buffer, (size_t)(AlignUp(buffer->length, alignment) - buffer->length));
}

uint64_t AlignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

size_t Utf16Length(const Utf16Text* text) {
    return text->units.length / 2;
}

void AppendAsciiUtf16(Utf16Text* text, const char* ascii) {
    for (const char* c = ascii; *c != '\0'; c++) Append16(&text->units, (uint16_t)(unsigned char)*c);
}
