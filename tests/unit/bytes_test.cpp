// The numbers base/bytes.h reads, in both byte orders: each byte in its
// place, the high bit of every byte kept (no sign carried into the others).
#include <gtest/gtest.h>

#include <vector>

#include "base/bytes.h"

TEST(Bytes, NumbersInBothOrders) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint16_t le16, be16;
    uint32_t le32, be32;
    uint64_t le64;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0},
      {{1, 2, 3, 4, 5, 6, 7, 8}, 0x0201, 0x0102, 0x04030201, 0x01020304, 0x0807060504030201},
      {{0xff, 0xfe, 0xfd, 0xfc, 0xfb, 0xfa, 0xf9, 0xf8}, 0xfeff, 0xfffe, 0xfcfdfeff, 0xfffefdfc,
       0xf8f9fafbfcfdfeff},
      {{0x80, 0, 0, 0x80, 0, 0, 0, 0x80}, 0x0080, 0x8000, 0x80000080, 0x80000080, 0x8000000080000080},
      {{0xca, 0xfe, 0xba, 0xbe, 0, 0, 0, 0x45}, 0xfeca, 0xcafe, 0xbebafeca, 0xcafebabe, 0x45000000bebafeca},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(c.le16, ReadLe16(c.bytes.data()));
    EXPECT_EQ(c.be16, ReadBe16(c.bytes.data()));
    EXPECT_EQ(c.le32, ReadLe32(c.bytes.data()));
    EXPECT_EQ(c.be32, ReadBe32(c.bytes.data()));
    EXPECT_EQ(c.le64, ReadLe64(c.bytes.data()));
  }
}
