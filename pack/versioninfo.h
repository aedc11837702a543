// The version record (VS_VERSIONINFO) that Explorer and Task Manager show:
// a fixed part with the file's and product's versions as numbers, and a
// table of texts in US English, Unicode (040904B0). Pure over bytes.
#ifndef VERSIONINFO_H
#define VERSIONINFO_H

#include <stddef.h>
#include <stdint.h>

#include "base/bytes.h"
#include "pack/packcore.h"

// One text of the table: its name (ASCII, such as "ProductName") and its
// value.
struct VersionString {
    const char* name;
    const Utf16Text* value;  // borrows the caller's text
};

// Builds the record into record: the fixed part with fileVersion and
// productVersion (four numbers each, most significant first), the file
// type of an application, then the table's texts in the order given and
// the translation 0409/1200. Returns false when the record is too long
// for its 16-bit lengths: *tooLong is then the name of the text whose own
// block is too long, or NULL when only all of them together are.
bool BuildVersionRecord(const uint16_t fileVersion[4], const uint16_t productVersion[4],
                        const VersionString* strings, size_t count, ByteBuffer* record,
                        const char** tooLong);

// Parses a version of four numbers up to 65535, "a.b.c.d", into numbers;
// false when the text is not one.
bool ParseFourPartVersion(const char* text, uint16_t numbers[4]);

// Parses a version of one to four such numbers ("1.2.3"), the missing ones
// 0; false when the text is not one.
bool ParseShortVersion(const char* text, uint16_t numbers[4]);

#endif
