// The libraries a PE image imports, from images built in memory: one
// section holding the import descriptors and the names, and the ways a
// damaged image keeps them from being read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/libimports.h"

namespace {

// Where the image's parts lie.
constexpr size_t kPe = 0x40;
// The optional header comes after the 4-byte signature and the 20-byte file header, at 0x58.
constexpr size_t kOptional = kPe + 24;
// The address in memory and the place in the file differ on purpose, so a reader that mixes them
// up fails: address 0x1050 lies at file offset 0x250.
constexpr uint32_t kSectionRva = 0x1000;
constexpr size_t kSectionFile = 0x200;

// Offsets instead of pointers, so they stay right when the image is copied or its bytes change
// size.
struct Image {
  std::vector<uint8_t> bytes;
  // The count of data directories is the four bytes just before this offset.
  size_t directories;  // data directory 0
  size_t section;      // the first section header
};

// A PE image (PE32+ when plus) with one section at kSectionRva, stored at
// kSectionFile, holding one import descriptor for each name and the
// terminating one, then the names; the import directory names the
// descriptors.
Image ImportingImage(const std::vector<std::string>& names, bool plus = false) {
  Image image;
  // Where the optional header keeps its count of data directories; PE32+ has wider address fields,
  // which push it from 92 to 108.
  size_t countAt = plus ? 108 : 92;
  // The count's own 4 bytes and 16 directories of 8 bytes follow: 224 bytes for PE32 and 240 for
  // PE32+. With one section header the headers end before kSectionFile in both forms.
  uint16_t optionalSize = (uint16_t)(countAt + 4 + 16 * 8);
  image.directories = kOptional + countAt + 4;
  image.section = kOptional + optionalSize;
  // 20 bytes for each descriptor, plus one left zero to end the list: three names take 80 bytes.
  size_t descriptors = (names.size() + 1) * 20;
  std::string text;
  std::vector<uint32_t> nameRvas;
  for (const std::string& name : names) {
    // Names lie behind the descriptors, each at the address reached so far. With kJvmImports the
    // first is at 0x1050 and the second 13 bytes later, at 0x105d.
    nameRvas.push_back(kSectionRva + (uint32_t)(descriptors + text.size()));
    text += name;
    text += '\0';
  }
  uint32_t sectionSize = (uint32_t)(descriptors + text.size());
  // Zero filling also provides the terminating descriptor, which is not written anywhere below.
  image.bytes.assign(kSectionFile + sectionSize, 0);
  std::vector<uint8_t>& b = image.bytes;
  b[0] = 'M';
  b[1] = 'Z';
  WriteLe32(&b[0x3c], kPe);
  b[kPe] = 'P';
  b[kPe + 1] = 'E';
  WriteLe16(&b[kPe + 4], plus ? 0x8664 : 0x14c);
  WriteLe16(&b[kPe + 6], 1);
  WriteLe16(&b[kPe + 20], optionalSize);
  WriteLe16(&b[kOptional], plus ? 0x20b : 0x10b);
  WriteLe32(&b[kOptional + countAt], 16);
  // Directory 1 is the import directory, hence the 8 bytes skipped for directory 0.
  WriteLe32(&b[image.directories + 8], kSectionRva);
  WriteLe32(&b[image.directories + 12], (uint32_t)descriptors);
  memcpy(&b[image.section], ".idata\0\0", 8);
  // Virtual size, address, size in the file and offset in the file, in that order. The two sizes
  // start out equal; the damage cases change them separately.
  WriteLe32(&b[image.section + 8], sectionSize);
  WriteLe32(&b[image.section + 12], kSectionRva);
  WriteLe32(&b[image.section + 16], sectionSize);
  WriteLe32(&b[image.section + 20], kSectionFile);
  for (size_t i = 0; i < names.size(); i++) {
    size_t descriptor = kSectionFile + i * 20;
    WriteLe32(&b[descriptor], 0x3000);       // the names of its functions: not read
    // A zero here or in the thunk field below ends the list, so both must be set for a descriptor
    // to count.
    WriteLe32(&b[descriptor + 12], nameRvas[i]);
    WriteLe32(&b[descriptor + 16], 0x3100);   // its thunks
  }
  memcpy(&b[kSectionFile + descriptors], text.data(), text.size());
  return image;
}

// The names are kept even when whole is false, which lets the tests see how far the reading went.
struct Read {
  bool whole;
  std::vector<std::string> names;
};

Read Imports(const std::vector<uint8_t>& bytes) {
  MemoryBytes memory = {bytes.data(), bytes.size()};
  ByteSource source = MemoryByteSource(&memory);
  ArgList names = {NULL, 0, 0};
  Read read;
  read.whole = ReadLibraryImports(&source, &names);
  for (int i = 0; i < names.count; i++) read.names.push_back(names.items[i]);
  FreeArgList(&names);
  return read;
}

const std::vector<std::string> kJvmImports = {"KERNEL32.dll", "VCRUNTIME140.dll", "api-ms-win-crt-runtime-l1-1-0.dll"};

}  // namespace

TEST(LibraryImports, EachDescriptorNamesOneLibraryInTableOrder) {
  for (bool plus : {false, true}) {
    SCOPED_TRACE(plus ? "PE32+" : "PE32");
    Read read = Imports(ImportingImage(kJvmImports, plus).bytes);
    EXPECT_TRUE(read.whole);
    EXPECT_EQ(kJvmImports, read.names);
  }
}

// Tells a list that ends early from one that is damaged. A zero name or thunk address ends it with
// whole true; an address that cannot be read gives false, with the names before it kept.
TEST(LibraryImports, DamagedImagesAndTheirEnds) {
  struct Case {
    const char* name;
    // Works on an undamaged PE32 image of kJvmImports through its offsets. The lambdas capture
    // nothing, which is what lets them convert to a plain function pointer.
    void (*damage)(Image& image);
    bool whole;
    std::vector<std::string> names;
  };
  // The counts are picked to overrun: 100 directories need 800 bytes in a 224-byte optional
  // header, and 40 section headers of 40 bytes run past the end of an image of 656 bytes.
  const std::vector<Case> cases = {
      {"no import directory among the data directories",
       [](Image& i) { WriteLe32(&i.bytes[i.directories - 4], 1); }, true, {}},
      {"an import directory at address 0", [](Image& i) { WriteLe32(&i.bytes[i.directories + 8], 0); }, true, {}},
      {"a descriptor without a thunk table ends the list",
       [](Image& i) { WriteLe32(&i.bytes[kSectionFile + 20 + 16], 0); }, true, {"KERNEL32.dll"}},
      {"a descriptor without a name ends the list", [](Image& i) { WriteLe32(&i.bytes[kSectionFile + 12], 0); }, true,
       {}},
      {"a section of no virtual size reaches as far as its bytes",
       [](Image& i) { WriteLe32(&i.bytes[i.section + 8], 0); }, true, kJvmImports},
      {"no MZ header", [](Image& i) { i.bytes[0] = 'X'; }, false, {}},
      {"a directory count past the optional header",
       [](Image& i) { WriteLe32(&i.bytes[i.directories - 4], 100); }, false, {}},
      {"descriptors at an address no section holds",
       [](Image& i) { WriteLe32(&i.bytes[i.directories + 8], 0x8000); }, false, {}},
      {"a name at an address no section holds", [](Image& i) { WriteLe32(&i.bytes[kSectionFile + 20 + 12], 0x8000); },
       false, {"KERNEL32.dll"}},
      {"a section table past the file's end", [](Image& i) { WriteLe16(&i.bytes[kPe + 6], 40); }, false, {}},
      {"a section's bytes past the file's end", [](Image& i) { WriteLe32(&i.bytes[i.section + 20], 0x100000); }, false,
       {}},
      {"a last name without its NUL in the file",
       [](Image& i) {
         // Dropping the last byte removes the final NUL. Both section sizes shrink with it, so the
         // section still fits the file and the missing NUL is the only damage.
         i.bytes.pop_back();
         WriteLe32(&i.bytes[i.section + 8], (uint32_t)(i.bytes.size() - kSectionFile));
         WriteLe32(&i.bytes[i.section + 16], (uint32_t)(i.bytes.size() - kSectionFile));
       },
       false, {"KERNEL32.dll", "VCRUNTIME140.dll"}},
      {"a name in the section's part that the file does not hold",
       [](Image& i) {
         // The raw size ends before the last name; the virtual size does not.
         WriteLe32(&i.bytes[i.section + 16], (uint32_t)(i.bytes.size() - kSectionFile - 10));
       },
       false, {"KERNEL32.dll", "VCRUNTIME140.dll"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so the damage does not add up.
    Image image = ImportingImage(kJvmImports);
    c.damage(image);
    Read read = Imports(image.bytes);
    EXPECT_EQ(c.whole, read.whole);
    EXPECT_EQ(c.names, read.names);
  }
}

TEST(LibraryImports, NamesAndTablesHaveTheirLimits) {
  // The limit counts the name without its NUL: this length is still read, and one letter more is
  // not.
  std::string longest(maxImportedNameLength, 'n');
  Read read = Imports(ImportingImage({longest, "b.dll"}).bytes);
  EXPECT_TRUE(read.whole);
  EXPECT_EQ((std::vector<std::string>{longest, "b.dll"}), read.names);
  read = Imports(ImportingImage({longest + "n", "b.dll"}).bytes);
  EXPECT_FALSE(read.whole);
  // Reading stops at the name that is too long, so "b.dll" after it is not listed either.
  EXPECT_EQ(std::vector<std::string>{}, read.names);

  // A table of exactly the limit is whole, as the terminating descriptor is not counted.
  std::vector<std::string> most(maxImportedLibraries, "x.dll");
  read = Imports(ImportingImage(most).bytes);
  EXPECT_TRUE(read.whole);
  EXPECT_EQ(most, read.names);
  most.push_back("x.dll");
  read = Imports(ImportingImage(most).bytes);
  EXPECT_FALSE(read.whole);
  // With one library too many the result is marked as not whole, but the names up to the limit are
  // still there.
  EXPECT_EQ((size_t)maxImportedLibraries, read.names.size());
}
