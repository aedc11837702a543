// A fast 128-bit hash for bulk inputs of a key (a class path of thousands
// of jars), after MurmurHash3's 64-bit mixing: about ten times the speed
// of SHA-256, for what names a cache entry, never for a secret. Pure over
// bytes.
#ifndef BULKHASH_H
#define BULKHASH_H

#include <stddef.h>
#include <stdint.h>

// The 16 bytes of the hash of length bytes.
void BulkHash(const void* bytes, size_t length, uint8_t digest[16]);

#endif
