// The Authenticode certificate table that a code-signing tool appends to a
// Windows executable: whether the file holds a whole one at its end, and so
// its size without it. Pure over bytes: the file is read through a byte
// source the caller gives (the host's file, or memory).
#ifndef SIGNATURE_H
#define SIGNATURE_H

#include <stdint.h>

#include "base/bytes.h"

// True when the file read through source, of fileSize bytes, ends with a
// certificate table that counts; *unsignedSize is then the file's size
// without the table. The table counts when all of these hold:
// - the MZ header names a PE header ("PE\0\0") whose optional header is a
//   PE32 or PE32+ one holding more than 4 data directories;
// - the security directory (data directory 4) names a table whose offset
//   plus size is fileSize, and nothing can be read at that end;
// - its size is at least 8;
// - its certificate records (WIN_CERTIFICATE: a 32-bit length of at least
//   8, including its own 8-byte head, each record beginning at a multiple
//   of 8 from the table's start) each fit inside the table, and nothing
//   but whole records is in it.
// Returns false, leaving *unsignedSize alone, when any of them fails.
bool UnsignedImageSize(const ByteSource* source, uint64_t fileSize, uint64_t* unsignedSize);

#endif
