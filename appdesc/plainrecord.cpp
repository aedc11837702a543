// The plain-size record's bytes.
#include "appdesc/plainrecord.h"

#include <string.h>

#include "base/bytes.h"

// Checks and builds the eight-byte record, whose mark is shared by reader and writer.
static const char recordMark[4] = {'P', 'L', 'S', 'Z'};

bool ReadPlainSizeRecord(const uint8_t* bytes, size_t length, uint32_t* size) {
    // The length is tested first, so the comparison and the read at offset 4 stay in bounds.
    if (length != plainSizeRecordLength || memcmp(bytes, recordMark, sizeof recordMark) != 0) return false;
    uint32_t value = ReadLe32(bytes + 4);
    if (value == 0) return false;
    *size = value;
    return true;
}

void WritePlainSizeRecord(uint32_t size, uint8_t record[plainSizeRecordLength]) {
    memcpy(record, recordMark, sizeof recordMark);
    WriteLe32(record + 4, size);
}
