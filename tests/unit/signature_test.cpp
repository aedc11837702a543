// The certificate table at the end of a signed Windows executable: when it
// counts, and the size of the file without it.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "base/signature.h"

namespace {

// UnsignedImageSize over the bytes, read from memory as the host reads a
// file; fileSize is the size the caller knows.
bool UnsignedSizeOf(const std::vector<uint8_t>& bytes, uint64_t fileSize, uint64_t* size) {
    MemoryBytes memory = {bytes.data(), bytes.size()};
    ByteSource source = MemoryByteSource(&memory);
    return UnsignedImageSize(&source, fileSize, size);
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) bytes[at + i] = (uint8_t)(value >> (8 * i));
}

void Put16(std::vector<uint8_t>& bytes, size_t at, unsigned value) {
    bytes[at] = (uint8_t)value;
    bytes[at + 1] = (uint8_t)(value >> 8);
}

// What a test image is made of: its headers, the image's own bytes up to
// imageSize, and a certificate table of records (their lengths) after it.
struct Image {
    bool plus = false;           // PE32+, else PE32
    uint32_t directories = 16;   // NumberOfRvaAndSizes
    int optionalSizeCut = 0;     // SizeOfOptionalHeader less this
    uint32_t imageSize = 1024;
    std::vector<uint32_t> records = {0x508};
    bool pad = true;             // each record padded to a multiple of 8
    std::string extra;           // bytes after the table
    int tableOffsetSkew = 0, tableSizeSkew = 0;  // added to the directory's fields
};

const uint32_t kPe = 0x80;

std::vector<uint8_t> Build(const Image& image) {
    std::vector<uint8_t> bytes(image.imageSize, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Put32(bytes, 0x3c, kPe);
    memcpy(&bytes[kPe], "PE\0\0", 4);
    unsigned countAt = image.plus ? 108 : 92;
    Put16(bytes, kPe + 4 + 16, countAt + 4 + 16 * 8 - image.optionalSizeCut);
    Put16(bytes, kPe + 24, image.plus ? 0x20b : 0x10b);
    Put32(bytes, kPe + 24 + countAt, image.directories);
    uint32_t table = 0;
    for (uint32_t length : image.records) {
        size_t at = bytes.size();
        bytes.resize(at + (image.pad ? (length + 7) / 8 * 8 : length), 0x5a);
        Put32(bytes, at, length);
        table += (uint32_t)(bytes.size() - at);
    }
    size_t security = kPe + 24 + countAt + 4 + 4 * 8;
    if (!image.records.empty()) {
        Put32(bytes, security, image.imageSize + image.tableOffsetSkew);
        Put32(bytes, security + 4, table + image.tableSizeSkew);
    }
    bytes.insert(bytes.end(), image.extra.begin(), image.extra.end());
    return bytes;
}

struct Case {
    std::string label;
    Image image;
    bool counts;
};

TEST(Signature, WhenTheCertificateTableCounts) {
    Image plus;
    plus.plus = true;
    Image two;
    two.records = {0x300, 0x21};
    Image unpadded;
    unpadded.records = {13};
    unpadded.pad = false;
    Image unsignedImage;
    unsignedImage.records = {};
    Image after;
    after.extra = "PK";
    Image tiny;
    tiny.records = {4};
    Image shortRecord;
    shortRecord.records = {0x100, 7};
    Image longRecord;
    longRecord.tableSizeSkew = -8;
    Image tail;
    tail.extra = "1234";
    tail.tableSizeSkew = 4;
    Image four;
    four.directories = 4;
    Image five;
    five.directories = 5;
    five.optionalSizeCut = 11 * 8;
    Image cut;
    cut.optionalSizeCut = 1;
    Image offset;
    offset.tableOffsetSkew = 8;
    const std::vector<Case> cases = {
        {"PE32, one record", Image(), true},
        {"PE32+, one record", plus, true},
        {"two records, each padded", two, true},
        {"a last record without its padding", unpadded, true},
        {"five directories, the header just long enough", five, true},
        {"no table", unsignedImage, false},
        {"bytes after the table", after, false},
        {"a table shorter than 8 bytes", tiny, false},
        {"a record shorter than its head", shortRecord, false},
        {"a record longer than the table", longRecord, false},
        {"bytes after the last record", tail, false},
        {"only 4 data directories", four, false},
        {"directories beyond the optional header", cut, false},
        {"a table offset that does not reach the end", offset, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint8_t> bytes = Build(c.image);
        uint64_t size = 0;
        EXPECT_EQ(c.counts, UnsignedSizeOf(bytes, bytes.size(), &size));
        EXPECT_EQ(c.counts ? c.image.imageSize : 0u, size);
    }
}

TEST(Signature, DamagedHeadersNeverCount) {
    struct Damage {
        std::string label;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Damage> damages = {
        {"no MZ", 0, {'M', 'X'}},
        {"no PE signature", kPe, {'P', 'F'}},
        {"an optional header of neither kind", kPe + 24, {0x07, 0x01}},
        {"a PE header beyond the file", 0x3c, {0xff, 0xff, 0x00, 0x00}},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.label);
        std::vector<uint8_t> bytes = Build(Image());
        memcpy(&bytes[d.at], d.bytes.data(), d.bytes.size());
        uint64_t size = 7;
        EXPECT_FALSE(UnsignedSizeOf(bytes, bytes.size(), &size));
        EXPECT_EQ(7u, size);
    }
}

// The size the caller knows may be the low 32 bits of a larger file's: a
// table that ends there while the file goes on does not count.
TEST(Signature, AFileThatGoesOnBeyondTheKnownSizeDoesNotCount) {
    std::vector<uint8_t> bytes = Build(Image());
    uint64_t size = 0;
    ASSERT_TRUE(UnsignedSizeOf(bytes, bytes.size(), &size));
    bytes.push_back(0);
    EXPECT_FALSE(UnsignedSizeOf(bytes, bytes.size() - 1, &size));
}

}  // namespace
