// The plain-size record's bytes.
#include "appdesc/plainrecord.h"

#include <string.h>

static const char recordMark[4] = {'P', 'L', 'S', 'Z'};

bool ReadPlainSizeRecord(const uint8_t* bytes, size_t length, uint32_t* size) {
    if (length != plainSizeRecordLength || memcmp(bytes, recordMark, sizeof recordMark) != 0) return false;
    uint32_t value = (uint32_t)bytes[4] | (uint32_t)bytes[5] << 8 | (uint32_t)bytes[6] << 16 |
                     (uint32_t)bytes[7] << 24;
    if (value == 0) return false;
    *size = value;
    return true;
}

void WritePlainSizeRecord(uint32_t size, uint8_t record[plainSizeRecordLength]) {
    memcpy(record, recordMark, sizeof recordMark);
    for (int i = 0; i < 4; i++) record[4 + i] = (uint8_t)(size >> (8 * i));
}
