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
  // Six bytes are the four of the signature and the two of the machine, so an offset of 0x80 gives
  // 134 bytes by default. The image must have at least 0x40 bytes, as the offset field below ends
  // there.
  std::vector<uint8_t> image(length != 0 ? length : peOffset + 6, 0);
  image[0] = 'M';
  image[1] = 'Z';
  for (int i = 0; i < 4; i++) image[0x3c + i] = (uint8_t)(peOffset >> (8 * i));
  // When the header does not fit, only the DOS header is written and its offset points past the
  // end. For 0xfffffff0 the sum is 0xfffffff6, which still fits in 32 bits and so exceeds the
  // 0x100 bytes given.
  if (peOffset + 6 <= image.size()) {
    image[peOffset] = 'P';
    image[peOffset + 1] = 'E';
    image[peOffset + 4] = (uint8_t)machine;
    image[peOffset + 5] = (uint8_t)(machine >> 8);
  }
  return image;
}

// Only the identification bytes and the machine field are set in an otherwise zero header. Class 1
// is 32-bit and 2 is 64-bit; endian 1 is little and 2 is big.
std::vector<uint8_t> ElfImage(uint8_t elfClass, uint8_t endian, unsigned machine) {
  std::vector<uint8_t> image(64, 0);
  image[0] = 0x7f;
  image[1] = 'E';
  image[2] = 'L';
  image[3] = 'F';
  image[4] = elfClass;
  image[5] = endian;
  // The machine is stored in the byte order the header declares: 62 becomes 3e 00 for
  // little-endian and 00 3e for big-endian.
  image[18] = endian == 2 ? (uint8_t)(machine >> 8) : (uint8_t)machine;
  image[19] = endian == 2 ? (uint8_t)machine : (uint8_t)(machine >> 8);
  return image;
}

std::string Shown(const char* machine) {
  return machine != nullptr ? machine : "<none>";
}

// The machine LibraryMachine reads from the bytes.
std::string MachineOf(const std::vector<uint8_t>& bytes) {
  // This only points at the vector's bytes, so the vector must live until the machine has been
  // read.
  MemoryBytes memory = {bytes.data(), bytes.size()};
  ByteSource source = MemoryByteSource(&memory);
  return Shown(LibraryMachine(&source));
}

}  // namespace

TEST(LibraryMachine, PeAndElfHeadersNameTheirMachine) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string machine;
  } cases[] = {
      {"PE i386", PeImage(0x80, 0x014c), "i386"},
      {"PE amd64", PeImage(0xf8, 0x8664), "amd64"},
      {"PE arm64", PeImage(0x80, 0xaa64), "other"},
      {"PE header far from the start", PeImage(0x1000, 0x8664), "amd64"},
      {"PE header beyond the bytes", PeImage(0x1000, 0x8664, 0x100), "<none>"},
      {"PE header offset near 4 GB", PeImage(0xfffffff0u, 0x8664, 0x100), "<none>"},
      {"MZ without a PE signature", PeImage(0x80, 0x014c, 0x100), "i386"},
      {"ELF x86_64", ElfImage(2, 1, 62), "amd64"},
      {"ELF i386", ElfImage(1, 1, 3), "i386"},
      {"ELF aarch64", ElfImage(2, 1, 183), "other"},
      {"ELF big-endian x86_64 number", ElfImage(2, 2, 62), "amd64"},
      {"too short for a DOS header", std::vector<uint8_t>{'M', 'Z', 0, 0}, "<none>"},
      {"neither", std::vector<uint8_t>(64, 'x'), "<none>"},
      {"nothing", std::vector<uint8_t>(), "<none>"},
  };
  // A signature that is not "PE\0\0" at the offset named.
  cases[6].bytes[0x80] = 'X';
  // The row is changed by its index, so a row inserted above it must move both uses of 6. It was
  // built as a good i386 image, and only the first signature byte is then spoiled.
  cases[6].machine = "<none>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MachineOf(c.bytes), c.machine);
  }
}

TEST(LibraryMachine, SignatureReadAtItsOffset) {
  // The PE header follows the DOS header directly, so the image is 70 bytes long and ends with the
  // machine field.
  std::vector<uint8_t> amd64 = PeImage(0x40, 0x8664);
  // One byte less leaves half of the machine field, 0x64 without 0x86, which must not be taken for
  // a machine.
  std::vector<uint8_t> cut(amd64.begin(), amd64.end() - 1);
  std::vector<uint8_t> wrong = amd64;
  // Changes the last of the four signature bytes, so a check of "PE" alone would not be enough.
  wrong[0x43] = 1;
  EXPECT_EQ(MachineOf(amd64), "amd64");
  EXPECT_EQ(MachineOf(cut), "<none>");
  EXPECT_EQ(MachineOf(wrong), "<none>");
}

// Names are matched with their case: "amd64" is known while "AMD64" counts as "other". An empty
// name gives no machine rather than "other".
TEST(LibraryMachine, ReleaseOsArchNames) {
  struct Case {
    const char* osArch;
    std::string machine;
  } cases[] = {{"x86", "i386"},     {"i386", "i386"},   {"i586", "i386"},     {"i686", "i386"},
               {"amd64", "amd64"},  {"x86_64", "amd64"}, {"aarch64", "other"}, {"AMD64", "other"},
               {"", "<none>"}};
  for (const Case& c : cases) EXPECT_EQ(Shown(ReleaseArchMachine(c.osArch)), c.machine) << c.osArch;
}
