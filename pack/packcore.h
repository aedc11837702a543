// The pack command's core: what every part of it shares. The command makes
// a user's own executable from one of this project's Windows launchers
// (pack.h); its parts are pure over bytes, apart from pack.cpp, which reads
// and writes the files through the host (platform/packhost.h).
#ifndef PACKCORE_H
#define PACKCORE_H

#include <stddef.h>
#include <stdint.h>

#include "launcher/report.h"

// Why the command fails: one line without a line feed, set by PackFail;
// NULL while nothing failed.
extern char* packError;

// Sets packError from a printf format (the line the command shows, after
// "launcher-pack: ") and returns false, for "return PackFail(...)".
bool PackFail(const char* format, ...);

// Bytes of a file in the little-endian order of PE and ICO files; the
// caller checks that they lie inside its buffer.
uint16_t Get16(const uint8_t* bytes);
uint32_t Get32(const uint8_t* bytes);
void Put16(uint8_t* bytes, uint16_t value);
void Put32(uint8_t* bytes, uint32_t value);

// Appends little-endian numbers, bytes and zero bytes to a growing buffer
// (TextBuffer holds bytes as well as text: its length counts them).
void Append16(TextBuffer* buffer, uint16_t value);
void Append32(TextBuffer* buffer, uint32_t value);
void AppendBytes(TextBuffer* buffer, const void* bytes, size_t length);
void AppendZeros(TextBuffer* buffer, size_t count);
// Zero bytes up to the next multiple of alignment (a power of two).
void AlignBuffer(TextBuffer* buffer, size_t alignment);

// value rounded up to a multiple of alignment (a power of two).
uint64_t AlignUp(uint64_t value, uint64_t alignment);

// A text of UTF-16 code units, little-endian, without a terminator.
struct Utf16Text {
    TextBuffer units;  // 2 bytes per unit
};

size_t Utf16Length(const Utf16Text* text);
// Appends the ASCII text as UTF-16 units.
void AppendAsciiUtf16(Utf16Text* text, const char* ascii);

#endif
