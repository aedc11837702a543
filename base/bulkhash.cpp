// Two 64-bit lanes over blocks of 16 bytes, the tail, the length, and a
// final mix of each lane, as MurmurHash3's x64 128-bit variant does.
#include "base/bulkhash.h"

#include <string.h>

static uint64_t Rotate(uint64_t x, int n) {
    return (x << n) | (x >> (64 - n));
}

static uint64_t Mix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdu;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53u;
    k ^= k >> 33;
    return k;
}

static uint64_t Word(const uint8_t* bytes, size_t count) {
    uint64_t word = 0;
    for (size_t i = 0; i < count; i++) word |= (uint64_t)bytes[i] << (8 * i);
    return word;
}

static const uint64_t c1 = 0x87c37b91114253d5u;
static const uint64_t c2 = 0x4cf5ad432745937fu;

void BulkHash(const void* bytes, size_t length, uint8_t digest[16]) {
    const uint8_t* p = (const uint8_t*)bytes;
    uint64_t h1 = 0, h2 = 0;
    size_t blocks = length / 16;
    for (size_t i = 0; i < blocks; i++, p += 16) {
        uint64_t k1 = Word(p, 8), k2 = Word(p + 8, 8);
        h1 ^= Rotate(k1 * c1, 31) * c2;
        h1 = (Rotate(h1, 27) + h2) * 5 + 0x52dce729;
        h2 ^= Rotate(k2 * c2, 33) * c1;
        h2 = (Rotate(h2, 31) + h1) * 5 + 0x38495ab5;
    }
    size_t tail = length & 15;
    if (tail > 8) h2 ^= Rotate(Word(p + 8, tail - 8) * c2, 33) * c1;
    if (tail > 0) h1 ^= Rotate(Word(p, tail < 8 ? tail : 8) * c1, 31) * c2;
    h1 ^= (uint64_t)length;
    h2 ^= (uint64_t)length;
    h1 += h2;
    h2 += h1;
    h1 = Mix(h1);
    h2 = Mix(h2);
    h1 += h2;
    h2 += h1;
    for (int i = 0; i < 8; i++) {
        digest[i] = (uint8_t)(h1 >> (8 * i));
        digest[8 + i] = (uint8_t)(h2 >> (8 * i));
    }
}
