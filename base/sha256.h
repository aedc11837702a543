// SHA-256 (FIPS 180-4): a digest that names the class-data archive of one
// set of a launch's inputs. Pure over bytes.
#ifndef SHA256_H
#define SHA256_H

#include <stddef.h>
#include <stdint.h>

struct Sha256 {
    uint32_t state[8];
    uint64_t length;  // bytes hashed so far
    uint8_t block[64];
    size_t used;      // bytes waiting in block
};

void Sha256Start(Sha256* hash);
void Sha256Add(Sha256* hash, const void* bytes, size_t length);
// The digest of everything added; the hash is spent afterwards.
void Sha256Finish(Sha256* hash, uint8_t digest[32]);

#endif
