// The pack command's core: what every part of it shares. The command makes
// a user's own executable from one of this project's Windows launchers
// (pack.h); its parts are pure over bytes, apart from the command's own
// steps (packsteps.h), which read and write the files through the host
// (platform/packhost.h). Bytes, texts and lists are the base layer's
// (base/).
#ifndef PACKCORE_H
#define PACKCORE_H

#include <stddef.h>
#include <stdint.h>

#include "base/bytes.h"
#include "base/memory.h"
#include "base/text.h"

// Why the command fails: one line without a line feed, set by PackFail;
// NULL while nothing failed.
extern char* packError;

// Sets packError from a printf format (the line the command shows, after
// "launcher-pack: ") and returns false, for "return PackFail(...)".
bool PackFail(const char* format, ...);

// A text of UTF-16 code units, little-endian, without a terminator.
struct Utf16Text {
    ByteBuffer units;  // 2 bytes per unit
};

size_t Utf16Length(const Utf16Text* text);
// Appends the ASCII text as UTF-16 units to units: a Utf16Text's, or the
// bytes of a record that holds such a text.
void AppendAsciiUtf16(ByteBuffer* units, const char* ascii);

#endif
