// The plain-size record: the plain size of a Windows launcher, kept in the
// executable itself, so that a copy the pack command rewrote (with other
// resources, of another size) still tells a plain file from one with a jar
// appended. The build writes it into every Windows launcher with the size
// compiled in; the pack command writes the size of the executable it
// wrote. Pure over bytes.
#ifndef PLAINRECORD_H
#define PLAINRECORD_H

#include <stddef.h>
#include <stdint.h>

// The record's name among the executable's data records (RT_RCDATA).
#define PLAIN_SIZE_RECORD_NAME "PLAINSIZE"

// The record: the 4 bytes "PLSZ", then the size, 32-bit little-endian.
enum { plainSizeRecordLength = 8 };

// The size a record of length bytes holds, in *size; false (*size left
// alone) when the bytes are not a record or hold the size 0.
bool ReadPlainSizeRecord(const uint8_t* bytes, size_t length, uint32_t* size);

// Writes the record of size into record.
void WritePlainSizeRecord(uint32_t size, uint8_t record[plainSizeRecordLength]);

#endif
