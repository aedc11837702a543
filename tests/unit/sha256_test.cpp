// SHA-256, which names a class-data archive after its launch's inputs:
// the FIPS 180-4 examples, every length around the padding's block
// boundaries, and a message added in pieces of every size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.h"

namespace {

// Gives 64 lowercase digits, the high half of each byte first: 0xe3 becomes "e3", the form the
// expected digests are written in.
std::string Hex(const uint8_t digest[32]) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 32; i++) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

// Feeds the message through one hash state: started once, added to in order, finished last. piece
// must be above 0, or the loop would never end on a message that has bytes. The last piece takes
// what is left: 300 bytes by 130 go in as 130, 130 and 40.
std::string DigestInPieces(const std::string& message, size_t piece) {
    Sha256 hash;
    Sha256Start(&hash);
    for (size_t at = 0; at < message.size(); at += piece)
        Sha256Add(&hash, message.data() + at, std::min(piece, message.size() - at));
    uint8_t digest[32];
    Sha256Finish(&hash, digest);
    return Hex(digest);
}

// An empty message gets piece 1 only to keep it above 0; the loop then adds nothing, so
// Sha256Finish follows Sha256Start directly.
std::string Digest(const std::string& message) {
    return DigestInPieces(message, message.empty() ? 1 : message.size());
}

// Bytes (i * 7 + 3) mod 256, a message of every byte value.
std::string Pattern(size_t length) {
    std::string bytes;
    // 7 is odd, so the values repeat only after 256 bytes and neighbouring 64-byte blocks differ.
    for (size_t i = 0; i < length; i++) bytes += (char)((i * 7 + 3) & 255);
    return bytes;
}

}  // namespace

TEST(Sha256, KnownDigests) {
    struct Case {
        std::string message;
        const char* digest;
    };
    // Padding needs at least 9 bytes, a marker and an 8-byte length: 55 + 9 fills one 64-byte
    // block, 56 takes a second, and 119 and 120 repeat this one block later.
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Around the lengths where the padding takes a block of its own.
        {Pattern(55), "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
        {Pattern(56), "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
        {Pattern(63), "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
        {Pattern(64), "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
        {Pattern(65), "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
        {Pattern(119), "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
        {Pattern(120), "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5"},
        {Pattern(128), "d2742f1f4ac6bb7ca2b239ee18402ba8b3f9f8e652d2a72973c2b9ba11c08cf6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(c.digest, Digest(c.message));
    }
}

TEST(Sha256, PiecesOfEverySizeGiveTheWholesDigest) {
    std::string message = Pattern(300);
    std::string whole = Digest(message);
    // Up to 130 there are pieces smaller than a block, of exactly one and two blocks, and just
    // over each.
    for (size_t piece = 1; piece <= 130; piece++) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(whole, DigestInPieces(message, piece));
    }
}
