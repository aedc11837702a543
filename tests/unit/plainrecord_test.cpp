// The plain-size record's bytes: written and read back, and what does not
// count as a record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appdesc/plainrecord.h"

TEST(PlainRecord, WrittenRecordsReadBack) {
    // 1 and 0xFFFFFFFF are the ends of the range, since a size of 0 is no record. 0x12345678 has
    // four different bytes, so a writer and a reader that disagree on byte order fail here.
    for (uint32_t size : {1u, 73728u, 81920u, 0x12345678u, 0xFFFFFFFFu}) {
        uint8_t record[plainSizeRecordLength];
        WritePlainSizeRecord(size, record);
        EXPECT_EQ(0, memcmp(record, "PLSZ", 4));
        uint32_t read = 0;
        EXPECT_TRUE(ReadPlainSizeRecord(record, sizeof record, &read));
        EXPECT_EQ(size, read);
    }
}

TEST(PlainRecord, OtherBytesAreNoRecord) {
    struct Case {
        std::string label;
        std::vector<uint8_t> bytes;
    };
    // The length must be exactly 8: 7 and 9 bytes are refused even under the right mark.
    const std::vector<Case> cases = {
        {"another mark", {'P', 'L', 'S', 'X', 0, 0x20, 1, 0}},
        {"one byte short", {'P', 'L', 'S', 'Z', 0, 0x20, 1}},
        {"one byte long", {'P', 'L', 'S', 'Z', 0, 0x20, 1, 0, 0}},
        {"the size 0", {'P', 'L', 'S', 'Z', 0, 0, 0, 0}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A refused read must leave the caller's variable alone, so the 7 has to survive.
        uint32_t size = 7;
        EXPECT_FALSE(ReadPlainSizeRecord(c.bytes.data(), c.bytes.size(), &size));
        EXPECT_EQ(7u, size);
    }
}
