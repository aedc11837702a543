// The pack command's pure parts: versions, the manifest's text, the zip
// check, the host's text as UTF-16, and the PE reader and writer on a
// small image.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pack/ico.h"
#include "pack/manifest.h"
#include "pack/pack.h"
#include "pack/pefile.h"
#include "pack/versioninfo.h"
#include "platform/packhost.h"
#include "process.h"
#include "zipwriter.h"

TEST(Pack, VersionsOfFourNumbersUpTo65535) {
    struct Case {
        std::string text;
        bool four, shortForm;
        std::vector<uint16_t> numbers;
    };
    const std::vector<Case> cases = {
        {"1.2.3.4", true, true, {1, 2, 3, 4}},
        {"0.0.0.0", true, true, {0, 0, 0, 0}},
        {"65535.65535.65535.65535", true, true, {65535, 65535, 65535, 65535}},
        {"1.2.3", false, true, {1, 2, 3, 0}},
        {"7", false, true, {7, 0, 0, 0}},
        {"1.2.3.65536", false, false, {}},
        {"1.2.3.4.5", false, false, {}},
        {"1..3.4", false, false, {}},
        {"1.2.3.", false, false, {}},
        {"", false, false, {}},
        {"1.2.x.4", false, false, {}},
        {"001.2.3.4", true, true, {1, 2, 3, 4}},
        {"000001.2.3.4", false, false, {}},
        {" 1.2.3.4", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint16_t numbers[4] = {9, 9, 9, 9};
        EXPECT_EQ(c.four, ParseFourPartVersion(c.text.c_str(), numbers));
        bool shortForm = ParseShortVersion(c.text.c_str(), numbers);
        EXPECT_EQ(c.shortForm, shortForm);
        if (shortForm) {
            EXPECT_EQ(c.numbers, std::vector<uint16_t>(numbers, numbers + 4));
        }
    }
}

// With asInvoker and no code page the command writes the launcher's own
// manifest, byte for byte.
TEST(Pack, TheDefaultManifestIsTheLaunchersOwn) {
    char* manifest = ManifestText("asInvoker", false);
    EXPECT_EQ(ReadFile(std::string(SOURCE_DIR) + "/platform/win32/resources/launcher.manifest"), manifest);
    free(manifest);
    for (const char* level : {"asInvoker", "highestAvailable", "requireAdministrator"}) EXPECT_TRUE(IsExecutionLevel(level));
    for (const char* level : {"", "AsInvoker", "admin", "asInvoker "}) EXPECT_FALSE(IsExecutionLevel(level));
}

TEST(Pack, ZipArchivesAreTold) {
    const std::string end = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    const std::string local = std::string("PK\x03\x04", 4) + std::string(26, '\0');
    std::string central = std::string("PK\x01\x02", 4) + std::string(42, '\0');
    // One entry: its local header at 0, the central directory after it.
    std::string one = local + central + end;
    one[one.size() - 22 + 10] = 1;                        // entries
    one[one.size() - 22 + 12] = (char)central.size();     // directory size
    one[one.size() - 22 + 16] = (char)local.size();       // directory offset
    std::string commented = one;
    commented[commented.size() - 2] = 3;
    commented += "abc";
    ZipOptions zip64;
    zip64.zip64 = true;
    std::string marksOnly = one;
    for (size_t field : {zipfield::endDirectorySize, zipfield::endDirectoryOffset})
        Put32(marksOnly, marksOnly.size() - 22 + field, 0xFFFFFFFF);
    auto Changed = [](const ZipLayout& zip, const std::function<void(std::string&, const ZipLayout&)>& change) {
        std::string bytes = zip.bytes;
        change(bytes, zip);
        return bytes;
    };
    struct Case {
        std::string label, bytes;
        bool zip;
    };
    const std::vector<Case> cases = {
        {"one entry", one, true},
        {"a comment after the end record", commented, true},
        {"a comment shorter than the end record says", commented.substr(0, commented.size() - 1), false},
        {"bytes after the end record", one + "x", false},
        {"no local header first", "x" + one.substr(1), false},
        {"a text", "Main-Class: app.Main\n", false},
        {"a directory beyond its end record", local + one.substr(one.size() - 22), false},
        {"a ZIP64 archive", BuildZip({{"a", "b"}, {"c", "d"}}, zip64).bytes, true},
        {"ZIP64 marks with no ZIP64 end record", marksOnly, false},
        {"a ZIP64 end record whose directory begins with no central header",
         Changed(BuildZip({{"a", "b"}}, zip64), [](std::string& b, const ZipLayout& z) { b[z.directory] = 'X'; }),
         false},
        {"a directory beginning elsewhere than its end record says",
         Changed(BuildZip({{"a", "b"}}), [](std::string& b, const ZipLayout& z) {
             Put32(b, z.end + zipfield::endDirectorySize, Get32(b, z.end + zipfield::endDirectorySize) - 1);
         }),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryBytes memory = {c.bytes.data(), c.bytes.size()};
        ByteSource source = MemoryByteSource(&memory);
        EXPECT_EQ(c.zip, IsZipArchive(&source));
    }
}

// The POSIX host reads command-line texts as UTF-8, strictly.
TEST(Pack, HostTextsBecomeUtf16) {
    struct Case {
        std::string text;
        bool valid;
        std::vector<uint16_t> units;
    };
    const std::vector<Case> cases = {
        {"My App", true, {'M', 'y', ' ', 'A', 'p', 'p'}},
        {"B\xc3\xbcro \xe2\x82\xac", true, {'B', 0xfc, 'r', 'o', ' ', 0x20ac}},
        {"\xf0\x9d\x84\x9e", true, {0xd834, 0xdd1e}},
        {"", true, {}},
        {"\xc0\xaf", false, {}},          // overlong
        {"\xed\xa0\x80", false, {}},      // a surrogate
        {"\xf4\x90\x80\x80", false, {}},  // above U+10FFFF
        {"\xe2\x82", false, {}},          // cut short
        {"\xff", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ByteBuffer utf16 = {NULL, 0, 0};
        EXPECT_EQ(c.valid, HostTextToUtf16(c.text.c_str(), &utf16));
        if (c.valid) {
            std::vector<uint16_t> units;
            for (size_t i = 0; i + 1 < utf16.length; i += 2)
                units.push_back(ReadLe16(utf16.bytes + i));
            EXPECT_EQ(c.units, units);
        }
        FreeByteBuffer(&utf16);
    }
}

namespace {

// A section after .rsrc: its name, its size in memory and its data's size
// in the file.
struct SectionShape {
  const char* name;
  uint32_t virtualSize, rawSize;
};

// A PE32 image with the low alignment of 8 for sections and file: .text,
// .rsrc, then the sections after, each at the address and the file offset
// where the one before ends (by default .bss, which has no data in the file
// and so begins where .rsrc's data ends). .rsrc holds one resource
// (RT_RCDATA #1) whose data entry gives dataSize bytes at dataAddress.
std::vector<uint8_t> SmallImage(uint32_t dataAddress, uint32_t dataSize,
                                std::vector<SectionShape> after = {{".bss", 8, 0}}) {
  struct Section {
    const char* name;
    uint32_t virtualSize, address, rawSize, rawOffset;
  };
  std::vector<Section> sections = {{".text", 0x100, 0x200, 0x100, 0x200}, {".rsrc", 0x100, 0x300, 0x100, 0x300}};
  uint32_t address = 0x400, offset = 0x400;
  for (const SectionShape& shape : after) {
    sections.push_back({shape.name, shape.virtualSize, address, shape.rawSize, shape.rawSize != 0 ? offset : 0});
    address += std::max(shape.virtualSize, shape.rawSize);
    offset += shape.rawSize;
  }
  std::vector<uint8_t> image(offset, 0);
  uint8_t* b = image.data();
  b[0] = 'M', b[1] = 'Z';
  WriteLe32(b + 0x3c, 0x40);
  memcpy(b + 0x40, "PE\0\0", 4);
  uint8_t* file = b + 0x44;
  WriteLe16(file, 0x14c);
  WriteLe16(file + 2, (uint16_t)sections.size());
  WriteLe16(file + 16, 96 + 16 * 8);
  uint8_t* optional = file + 20;
  WriteLe16(optional, 0x10b);
  WriteLe32(optional + 16, 0x200);  // the entry point, in .text
  WriteLe32(optional + 32, 8);
  WriteLe32(optional + 36, 8);
  WriteLe32(optional + 56, address);
  WriteLe32(optional + 60, 0x200);
  WriteLe16(optional + 68, 2);
  WriteLe32(optional + 92, 16);
  WriteLe32(optional + 96 + 8 * 2, 0x300);  // the resource directory
  WriteLe32(optional + 96 + 8 * 2 + 4, 88);
  uint8_t* header = optional + 96 + 16 * 8;
  for (const Section& s : sections) {
    memcpy(header, s.name, strlen(s.name));
    WriteLe32(header + 8, s.virtualSize);
    WriteLe32(header + 12, s.address);
    WriteLe32(header + 16, s.rawSize);
    WriteLe32(header + 20, s.rawOffset);
    header += 40;
  }
  // The tree: the root (one type), the type's names (one), the name's
  // languages (one), then the data entry.
  uint8_t* tree = b + 0x300;
  WriteLe16(tree + 14, 1);
  WriteLe32(tree + 16, resourceData);
  WriteLe32(tree + 20, 0x80000000u | 24);
  WriteLe16(tree + 24 + 14, 1);
  WriteLe32(tree + 24 + 16, 1);
  WriteLe32(tree + 24 + 20, 0x80000000u | 48);
  WriteLe16(tree + 48 + 14, 1);
  WriteLe32(tree + 48 + 16, 0x409);
  WriteLe32(tree + 48 + 20, 72);
  WriteLe32(tree + 72, dataAddress);
  WriteLe32(tree + 72 + 4, dataSize);
  return image;
}

}  // namespace

// No bytes at the very end of a section's data lie in that section, though
// the next section begins at their address; a byte there lies in none. The
// copy the writer lays out has the same shape: its resource data end right
// where .bss now begins, and the empty resource's entry points there.
TEST(PeImage, NoBytesAtTheEndOfTheResourceSectionAreInsideIt) {
  struct Case {
    uint32_t address, size;
    bool reads;
  } cases[] = {{0x400, 0, true}, {0x3f8, 8, true}, {0x400, 1, false}, {0x3f8, 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "resource data at " << std::hex << c.address << ", " << c.size << " bytes");
    std::vector<uint8_t> bytes = SmallImage(c.address, c.size);
    PeImage image;
    bool read = ReadPeImage(bytes.data(), bytes.size(), &image);
    EXPECT_EQ(read, c.reads) << (read ? "" : packError);
    if (read) {
      ASSERT_EQ(image.resources.count, 1u);
      const Resource* resource = image.resources.items;
      EXPECT_EQ(resource->data, bytes.data() + c.address);
      EXPECT_EQ(resource->size, c.size);
      ByteBuffer out = {NULL, 0, 0};
      ASSERT_TRUE(WritePeImage(&image, &image.resources, &out)) << packError;
      PeImage copy;
      ASSERT_TRUE(ReadPeImage(out.bytes, out.length, &copy)) << packError;
      ASSERT_EQ(copy.resources.count, 1u);
      const Resource* copied = copy.resources.items;
      EXPECT_EQ(copied->size, c.size);
      EXPECT_EQ(memcmp(copied->data, resource->data, c.size), 0);
      const PeSection* sections = copy.sections.items;
      if (c.size == 0) {
        EXPECT_EQ(sections[2].virtualAddress, 0x300u + 88) << "the copy's .bss no longer begins where the resources end";
      }
      FreePeImage(&copy);
      FreeByteBuffer(&out);
    } else {
      EXPECT_STREQ(packError, "a resource's data lies outside the sections");
    }
    FreePeImage(&image);
  }
}

// A section whose data in the file are longer than its size in memory takes
// the addresses of its data: the writer lays the next one out after them,
// as the reader expects, and the copy reads back.
TEST(PeImage, TheCopysSectionsDoNotOverlapAfterDataLongerThanTheirSection) {
  std::vector<uint8_t> bytes = SmallImage(0x3f8, 8, {{".data", 8, 0x100}, {".bss", 8, 0}});
  for (unsigned i = 0; i < 0x100; i++) bytes[0x400 + i] = (uint8_t)(i + 1);
  PeImage image;
  ASSERT_TRUE(ReadPeImage(bytes.data(), bytes.size(), &image)) << packError;
  ByteBuffer out = {NULL, 0, 0};
  ASSERT_TRUE(WritePeImage(&image, &image.resources, &out)) << packError;
  PeImage copy;
  ASSERT_TRUE(ReadPeImage(out.bytes, out.length, &copy)) << packError;
  const PeSection* sections = copy.sections.items;
  ASSERT_EQ(copy.sections.count, 4u);
  EXPECT_EQ(sections[3].virtualAddress, sections[2].virtualAddress + 0x100);
  EXPECT_EQ(ReadLe32(out.bytes + 0x58 + 56), sections[3].virtualAddress + 8) << "SizeOfImage";
  EXPECT_EQ(memcmp(out.bytes + sections[2].rawOffset, bytes.data() + 0x400, 0x100), 0);
  FreePeImage(&copy);
  FreeByteBuffer(&out);
  FreePeImage(&image);
}

// The headers are checked in one order, each damage with its own message:
// a PE header needs the signature and the whole file header, a COFF symbol
// table is refused before the optional header is looked at, the whole
// optional header must lie in the file before its kind counts, and 6 to 16
// data directories must lie inside it. SmallImage's PE header is at 0x40,
// its optional header (224 bytes) at 0x58, its directory count at 0x58 + 92.
TEST(PeImage, DamagedHeadersAreRefusedInTheirOrder) {
  enum : size_t { pe = 0x40, file = pe + 4, optional = pe + 24, count = optional + 92 };
  struct Case {
    const char* label;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message;  // NULL: the image reads
  };
  const std::vector<Case> cases = {
      {"fewer bytes than an MZ header", [](std::vector<uint8_t>& b) { b.resize(0x3f); }, "it has no MZ header"},
      {"no MZ", [](std::vector<uint8_t>& b) { b[1] = 'X'; }, "it has no MZ header"},
      {"just the MZ header", [](std::vector<uint8_t>& b) { b.resize(0x40); }, "it has no PE header"},
      {"the PE offset past the end", [](std::vector<uint8_t>& b) { WriteLe32(&b[0x3c], (uint32_t)b.size()); },
       "it has no PE header"},
      {"the PE offset at 0xFFFFFFFF", [](std::vector<uint8_t>& b) { WriteLe32(&b[0x3c], 0xFFFFFFFFu); },
       "it has no PE header"},
      {"no PE signature", [](std::vector<uint8_t>& b) { b[pe + 2] = 1; }, "it has no PE header"},
      {"the file header cut short by a byte", [](std::vector<uint8_t>& b) { b.resize(pe + 23); },
       "it has no PE header"},
      {"the file header whole, nothing after it", [](std::vector<uint8_t>& b) { b.resize(pe + 24); },
       "its optional header is cut short"},
      {"a COFF symbol table, nothing after the file header",
       [](std::vector<uint8_t>& b) {
         WriteLe32(&b[file + 8], 1);
         b.resize(pe + 24);
       },
       "it has a COFF symbol table"},
      {"a COFF symbol table and an unknown magic",
       [](std::vector<uint8_t>& b) {
         WriteLe32(&b[file + 8], 1);
         WriteLe16(&b[optional], 0x107);
       },
       "it has a COFF symbol table"},
      {"an optional header of 1 byte", [](std::vector<uint8_t>& b) { WriteLe16(&b[file + 16], 1); },
       "its optional header is cut short"},
      {"an optional header of its magic alone, unknown",
       [](std::vector<uint8_t>& b) {
         WriteLe16(&b[file + 16], 2);
         WriteLe16(&b[optional], 0x107);
       },
       "its optional header is of an unknown kind"},
      {"an unknown magic", [](std::vector<uint8_t>& b) { WriteLe16(&b[optional], 0x10c); },
       "its optional header is of an unknown kind"},
      {"an unknown magic in an optional header past the end",
       [](std::vector<uint8_t>& b) {
         WriteLe16(&b[optional], 0x10c);
         b.resize(optional + 223);
       },
       "its optional header is cut short"},
      {"an optional header ending inside the directory count",
       [](std::vector<uint8_t>& b) { WriteLe16(&b[file + 16], 95); }, "its optional header is cut short"},
      {"an optional header ending after the directory count",
       [](std::vector<uint8_t>& b) { WriteLe16(&b[file + 16], 96); },
       "its data directories are missing or cut short"},
      {"16 directories, the last cut short by a byte",
       [](std::vector<uint8_t>& b) { WriteLe16(&b[file + 16], 96 + 8 * 16 - 1); },
       "its data directories are missing or cut short"},
      {"5 directories", [](std::vector<uint8_t>& b) { WriteLe32(&b[count], 5); },
       "its data directories are missing or cut short"},
      {"17 directories", [](std::vector<uint8_t>& b) { WriteLe32(&b[count], 17); },
       "its data directories are missing or cut short"},
      {"17 directories inside a longer optional header, the section table after it",
       [](std::vector<uint8_t>& b) {
         WriteLe32(&b[count], 17);
         WriteLe16(&b[file + 16], 96 + 8 * 17);
         memmove(&b[optional + 96 + 8 * 17], &b[optional + 96 + 8 * 16], 40 * 3);
       },
       "its data directories are missing or cut short"},
      {"0xFFFFFFFF directories", [](std::vector<uint8_t>& b) { WriteLe32(&b[count], 0xFFFFFFFFu); },
       "its data directories are missing or cut short"},
      {"a PE32+ magic on PE32 fields: no directories", [](std::vector<uint8_t>& b) { WriteLe16(&b[optional], 0x20b); },
       "its data directories are missing or cut short"},
      {"6 directories", [](std::vector<uint8_t>& b) { WriteLe32(&b[count], 6); }, NULL},
      {"no damage", [](std::vector<uint8_t>&) {}, NULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<uint8_t> bytes = SmallImage(0x3f8, 8);
    c.damage(bytes);
    PeImage image;
    bool read = ReadPeImage(bytes.data(), bytes.size(), &image);
    if (c.message == NULL) {
      EXPECT_TRUE(read) << packError;
    } else {
      EXPECT_FALSE(read);
      if (!read) {
        EXPECT_STREQ(packError, c.message);
      }
    }
    FreePeImage(&image);
  }
}

// An icon file of one bitmap image: a BITMAPINFOHEADER of width, height
// (both rows, colour and mask), bits and compression, then data bytes.
static std::string BitmapIcon(int32_t width, int32_t height, uint16_t bits, uint32_t compression, size_t data) {
    std::string header(40, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) header[at + i] = (char)(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, (uint32_t)width);
    put32(8, (uint32_t)height);
    header[12] = 1;
    header[14] = (char)bits;
    header[15] = (char)(bits >> 8);
    put32(16, compression);
    std::string image = header + std::string(data, '\x55');
    std::string file = std::string("\0\0\1\0\1\0", 6);
    std::string entry(16, '\0');
    entry[0] = 16;
    entry[1] = 16;
    for (int i = 0; i < 4; i++) entry[8 + i] = (char)(image.size() >> (8 * i));
    for (int i = 0; i < 4; i++) entry[12 + i] = (char)(22 >> (8 * i));
    return file + entry + image;
}

TEST(IconFile, BitmapsShorterThanTheirDimensionsAreRefused) {
    struct Case {
        const char* what;
        std::string file;
        std::string error;  // empty: read
    } cases[] = {
        {"16 x 16, 32 bits: 1,024 bytes of colour", BitmapIcon(16, 32, 32, 0, 1024), ""},
        {"16 x 16, 32 bits with its mask", BitmapIcon(16, 32, 32, 0, 1024 + 64), ""},
        {"one byte short", BitmapIcon(16, 32, 32, 0, 1023), "image 1's bitmap is shorter than its dimensions"},
        {"8 bits: a palette of 256 and 16 rows of 16", BitmapIcon(16, 32, 8, 0, 1024 + 256), ""},
        {"8 bits without room for the palette", BitmapIcon(16, 32, 8, 0, 256), "image 1's bitmap is shorter than its dimensions"},
        {"a width of 0x7FFFFFFF and 16 bytes", BitmapIcon(0x7FFFFFFF, 32, 32, 0, 16),
         "image 1's bitmap is shorter than its dimensions"},
        {"dimensions whose bytes pass 64 bits", BitmapIcon(INT32_MIN, 1 << 22, 0x8000, 0, 16),
         "image 1's bitmap is shorter than its dimensions"},
        {"a negative height counts as its size", BitmapIcon(16, -32, 32, 0, 1023),
         "image 1's bitmap is shorter than its dimensions"},
        {"a compressed bitmap is not measured", BitmapIcon(0x7FFFFFFF, 32, 32, 4, 16), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemList<IconImage> images = {nullptr, 0, 0};
        bool read = ReadIconFile((const uint8_t*)c.file.data(), c.file.size(), &images);
        EXPECT_EQ(c.error.empty(), read);
        if (!read) {
            EXPECT_EQ(c.error, std::string(packError));
        }
        FreeItemList(&images);
    }
}
