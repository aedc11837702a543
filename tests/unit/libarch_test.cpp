// The machine of a VM library from its first bytes, and the machine a
// release file's OS_ARCH names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/libarch.h"

namespace {

// A DOS header naming its PE header at peOffset, then "PE\0\0" and machine
// there when it fits in length bytes (0: just enough for it).
std::vector<uint8_t> PeImage(uint32_t peOffset, unsigned machine, size_t length = 0) {
  std::vector<uint8_t> image(length != 0 ? length : peOffset + 6, 0);
  image[0] = 'M';
  image[1] = 'Z';
  for (int i = 0; i < 4; i++) image[0x3c + i] = (uint8_t)(peOffset >> (8 * i));
  if (peOffset + 6 <= image.size()) {
    image[peOffset] = 'P';
    image[peOffset + 1] = 'E';
    image[peOffset + 4] = (uint8_t)machine;
    image[peOffset + 5] = (uint8_t)(machine >> 8);
  }
  return image;
}

std::vector<uint8_t> ElfImage(uint8_t elfClass, uint8_t endian, unsigned machine) {
  std::vector<uint8_t> image(64, 0);
  image[0] = 0x7f;
  image[1] = 'E';
  image[2] = 'L';
  image[3] = 'F';
  image[4] = elfClass;
  image[5] = endian;
  image[18] = endian == 2 ? (uint8_t)(machine >> 8) : (uint8_t)machine;
  image[19] = endian == 2 ? (uint8_t)machine : (uint8_t)(machine >> 8);
  return image;
}

std::string Shown(const char* machine) {
  return machine != nullptr ? machine : "<none>";
}

}  // namespace

TEST(LibraryMachine, PeAndElfHeadersNameTheirMachine) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string machine;
    uint64_t needed;
  } cases[] = {
      {"PE i386", PeImage(0x80, 0x014c), "i386", 0},
      {"PE amd64", PeImage(0xf8, 0x8664), "amd64", 0},
      {"PE arm64", PeImage(0x80, 0xaa64), "other", 0},
      {"PE header beyond the bytes read", PeImage(0x1000, 0x8664, 0x100), "<none>", 0x1000},
      {"PE header offset near 4 GB", PeImage(0xfffffff0u, 0x8664, 0x100), "<none>", 0xfffffff0u},
      {"MZ without a PE signature", PeImage(0x80, 0x014c, 0x100), "i386", 0},
      {"ELF x86_64", ElfImage(2, 1, 62), "amd64", 0},
      {"ELF i386", ElfImage(1, 1, 3), "i386", 0},
      {"ELF aarch64", ElfImage(2, 1, 183), "other", 0},
      {"ELF big-endian x86_64 number", ElfImage(2, 2, 62), "amd64", 0},
      {"too short for a DOS header", std::vector<uint8_t>{'M', 'Z', 0, 0}, "<none>", 0},
      {"neither", std::vector<uint8_t>(64, 'x'), "<none>", 0},
      {"nothing", std::vector<uint8_t>(), "<none>", 0},
  };
  // A signature that is not "PE\0\0" at the offset named.
  cases[5].bytes[0x80] = 'X';
  cases[5].machine = "<none>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t needed = 99;
    EXPECT_EQ(Shown(LibraryMachine(c.bytes.data(), c.bytes.size(), &needed)), c.machine);
    EXPECT_EQ(needed, c.needed);
  }
}

TEST(LibraryMachine, SignatureReadAtItsOffset) {
  const uint8_t amd64[] = {'P', 'E', 0, 0, 0x64, 0x86};
  const uint8_t wrong[] = {'P', 'E', 0, 1, 0x64, 0x86};
  EXPECT_EQ(Shown(LibraryMachineAt(amd64, sizeof amd64)), "amd64");
  EXPECT_EQ(Shown(LibraryMachineAt(amd64, 5)), "<none>");
  EXPECT_EQ(Shown(LibraryMachineAt(wrong, sizeof wrong)), "<none>");
}

TEST(LibraryMachine, ReleaseOsArchNames) {
  struct Case {
    const char* osArch;
    std::string machine;
  } cases[] = {{"x86", "i386"},     {"i386", "i386"},   {"i586", "i386"},     {"i686", "i386"},
               {"amd64", "amd64"},  {"x86_64", "amd64"}, {"aarch64", "other"}, {"AMD64", "other"},
               {"", "<none>"}};
  for (const Case& c : cases) EXPECT_EQ(Shown(ReleaseArchMachine(c.osArch)), c.machine) << c.osArch;
}
