// The section lookup beside the PE header walk (base/peheaders.h): which
// section holds an address, as the pack command counts a section's data
// (all of it in the file) and as the import reader does (what the loader
// maps of it).
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "base/peheaders.h"

namespace {

PeSection Section(uint32_t virtualAddress, uint32_t virtualSize, uint32_t rawOffset, uint32_t rawSize) {
  PeSection section;
  memset(&section, 0, sizeof section);
  section.virtualAddress = virtualAddress;
  section.virtualSize = virtualSize;
  section.rawOffset = rawOffset;
  section.rawSize = rawSize;
  return section;
}

}  // namespace

TEST(PeSections, AHeaderOfTheTableReadsIntoItsFields) {
  uint8_t header[peSectionHeaderLength] = {'.', 'r', 's', 'r', 'c', 0, 0, 0,
                                           0x34, 0x12, 0, 0,           // VirtualSize
                                           0, 0x30, 0, 0,              // VirtualAddress
                                           0, 0x14, 0, 0,              // SizeOfRawData
                                           0, 0x24, 0, 0x80};          // PointerToRawData
  PeSection section;
  ReadPeSection(header, &section);
  EXPECT_EQ(0, memcmp(section.name, ".rsrc\0\0\0", 8));
  EXPECT_EQ(0x1234u, section.virtualSize);
  EXPECT_EQ(0x3000u, section.virtualAddress);
  EXPECT_EQ(0x1400u, section.rawSize);
  EXPECT_EQ(0x80002400u, section.rawOffset);
}

TEST(PeSections, TheFirstSectionWhoseDataHoldTheBytes) {
  const std::vector<PeSection> sections = {
      Section(0x1000, 0x0800, 0x400, 0x0a00),  // .text: its data longer than it is in memory
      Section(0x2000, 0x0000, 0xe00, 0x0200),  // no size in memory: its data count
      Section(0x3000, 0x2000, 0x000, 0x0000),  // .bss: no data in the file
      Section(0x5000, 0x1000, 0x1000, 0x0200),  // in memory longer than its data
      Section(0x5100, 0x0100, 0x2000, 0x0100),  // inside the one before: never reached
  };
  struct Case {
    uint32_t rva, size;
    PeSectionReach reach;
    bool found;
    size_t index;
    uint64_t offset, available;
  } cases[] = {
      {0x1000, 1, peReachStored, true, 0, 0x400, 0xa00},
      {0x17ff, 1, peReachMapped, true, 0, 0xbff, 1},
      {0x1800, 1, peReachMapped, false},  // past its size in memory: not mapped
      {0x1800, 1, peReachStored, true, 0, 0xc00, 0x200},
      {0x1a00, 0, peReachStored, true, 0, 0xe00, 0},  // none of its bytes, where its data end
      {0x1a00, 1, peReachStored, false},
      {0x19f8, 8, peReachStored, true, 0, 0xdf8, 8},
      {0x19f8, 9, peReachStored, false},
      {0x2000, 0x200, peReachMapped, true, 1, 0xe00, 0x200},
      {0x2000, 0x201, peReachMapped, false},
      {0x3000, 0, peReachStored, false},  // a section without data holds nothing
      {0x3000, 1, peReachMapped, false},
      {0x0fff, 1, peReachStored, false},  // before every section
      {0x5100, 1, peReachMapped, true, 3, 0x1100, 0x100},
      {0x5200, 1, peReachStored, false},
      {0x5000, 0xffffffff, peReachStored, false},  // a size that wraps around in 32 bits
      {0xffffffff, 1, peReachStored, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.rva << ", " << c.size << " bytes, "
                                    << (c.reach == peReachStored ? "stored" : "mapped"));
    size_t index = 99;
    uint64_t offset = 0, available = 0;
    EXPECT_EQ(c.found, FindPeSection(sections.data(), sections.size(), c.rva, c.size, c.reach, &index, &offset,
                                     &available));
    if (c.found) {
      EXPECT_EQ(c.index, index);
      EXPECT_EQ(c.offset, offset);
      EXPECT_EQ(c.available, available);
    }
  }
  size_t index = 0;
  uint64_t offset = 0, available = 0;
  EXPECT_FALSE(FindPeSection(sections.data(), 0, 0x1000, 1, peReachStored, &index, &offset, &available))
      << "no sections";
}
