// The bulk hash of a key's long inputs: the same bytes give the same
// digest; a change of any one bit, of the length, or of where the 16-byte
// blocks end gives another.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/bulkhash.h"

namespace {

std::string Digest(const std::string& bytes) {
    uint8_t digest[16];
    BulkHash(bytes.data(), bytes.size(), digest);
    return std::string((const char*)digest, sizeof digest);
}

}  // namespace

TEST(BulkHash, EveryBitAndEveryLengthCounts) {
    std::string text = "/opt/app/lib/dependency-number-00001.jar:/opt/app/lib/dependency-number-00002.jar";
    EXPECT_EQ(Digest(text), Digest(std::string(text)));
    std::set<std::string> seen = {Digest(text)};
    for (size_t at = 0; at < text.size(); at++)
        for (int bit = 0; bit < 8; bit++) {
            std::string changed = text;
            changed[at] = (char)(changed[at] ^ (1 << bit));
            EXPECT_TRUE(seen.insert(Digest(changed)).second) << "byte " << at << ", bit " << bit;
        }
    // Every length from none to a few blocks, zeros alone: the tail and
    // the length are in the digest.
    std::set<std::string> lengths;
    for (size_t length = 0; length <= 64; length++)
        EXPECT_TRUE(lengths.insert(Digest(std::string(length, '\0'))).second) << length;
}
