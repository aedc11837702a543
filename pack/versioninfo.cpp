// The version record's blocks: each a 16-bit length, the length of its
// value, its type (0 binary, 1 text), its key in UTF-16 with a terminator,
// padding to 32 bits, its value, and its children, each at a 32-bit
// boundary. A block's length counts the padding before its children, not
// the padding after it.
#include "pack/versioninfo.h"

#include <string.h>

enum { fixedInfoLength = 52 };

// Starts a block at the next 32-bit boundary and returns where it starts.
static size_t BeginBlock(ByteBuffer* record, const char* key, uint16_t valueLength, uint16_t type) {
    AlignBuffer(record, 4);
    size_t start = record->length;
    AppendLe16(record, 0);  // the length, set by EndBlock
    AppendLe16(record, valueLength);
    AppendLe16(record, type);
    AppendAsciiUtf16(record, key);
    AppendLe16(record, 0);
    AlignBuffer(record, 4);
    return start;
}

static bool EndBlock(ByteBuffer* record, size_t start) {
    size_t length = record->length - start;
    if (length > 0xFFFF) return false;
    WriteLe16(record->bytes + start, (uint16_t)length);
    return true;
}

static void AppendFixedInfo(ByteBuffer* record, const uint16_t fileVersion[4], const uint16_t productVersion[4]) {
    AppendLe32(record, 0xFEEF04BD);  // the signature
    AppendLe32(record, 0x00010000);  // the structure's version
    AppendLe32(record, (uint32_t)fileVersion[0] << 16 | fileVersion[1]);
    AppendLe32(record, (uint32_t)fileVersion[2] << 16 | fileVersion[3]);
    AppendLe32(record, (uint32_t)productVersion[0] << 16 | productVersion[1]);
    AppendLe32(record, (uint32_t)productVersion[2] << 16 | productVersion[3]);
    AppendLe32(record, 0x3F);        // the flags that can be set
    AppendLe32(record, 0);           // none set
    AppendLe32(record, 0x00040004);  // VOS_NT_WINDOWS32
    AppendLe32(record, 1);           // VFT_APP
    AppendLe32(record, 0);           // no subtype
    AppendLe32(record, 0);           // no date
    AppendLe32(record, 0);
}

bool BuildVersionRecord(const uint16_t fileVersion[4], const uint16_t productVersion[4],
                        const VersionString* strings, size_t count, ByteBuffer* record,
                        const char** tooLong) {
    *tooLong = NULL;
    record->length = 0;
    size_t root = BeginBlock(record, "VS_VERSION_INFO", fixedInfoLength, 0);
    AppendFixedInfo(record, fileVersion, productVersion);
    size_t fileInfo = BeginBlock(record, "StringFileInfo", 0, 1);
    size_t table = BeginBlock(record, "040904B0", 0, 1);
    for (size_t i = 0; i < count; i++) {
        size_t units = Utf16Length(strings[i].value) + 1;  // with the terminator
        size_t start = BeginBlock(record, strings[i].name, (uint16_t)(units > 0xFFFF ? 0xFFFF : units), 1);
        AppendBytes(record, strings[i].value->units.bytes, strings[i].value->units.length);
        AppendLe16(record, 0);
        if (units > 0xFFFF || !EndBlock(record, start)) {
            *tooLong = strings[i].name;
            return false;
        }
    }
    if (!EndBlock(record, table) || !EndBlock(record, fileInfo)) return false;
    size_t varInfo = BeginBlock(record, "VarFileInfo", 0, 1);
    size_t translation = BeginBlock(record, "Translation", 4, 0);
    AppendLe16(record, 0x0409);  // US English
    AppendLe16(record, 1200);    // Unicode
    EndBlock(record, translation);
    EndBlock(record, varInfo);
    return EndBlock(record, root);
}

// Parses "n" or "n.n..." of up to four numbers, each of at most five
// digits and at most 65535; *parts is how many were given.
static bool ParseNumbers(const char* text, uint16_t numbers[4], int* parts) {
    *parts = 0;
    memset(numbers, 0, 4 * sizeof numbers[0]);
    const char* c = text;
    for (;;) {
        if (*parts == 4 || *c < '0' || *c > '9') return false;
        unsigned long value = 0;
        int digits = 0;
        while (*c >= '0' && *c <= '9') {
            if (++digits > 5) return false;
            value = value * 10 + (unsigned long)(*c++ - '0');
        }
        if (value > 65535) return false;
        numbers[(*parts)++] = (uint16_t)value;
        if (*c == '\0') return true;
        if (*c++ != '.') return false;
    }
}

bool ParseFourPartVersion(const char* text, uint16_t numbers[4]) {
    int parts = 0;
    return ParseNumbers(text, numbers, &parts) && parts == 4;
}

bool ParseShortVersion(const char* text, uint16_t numbers[4]) {
    int parts = 0;
    return ParseNumbers(text, numbers, &parts);
}
