/*
 * Builds an ICO file in memory, byte by byte. MakeIconFile renders each image as a PNG or a
 * bitmap, then writes a directory entry with its length and offset, and returns the directory
 * followed by the image data. The Put helpers append to the string they are given, so the order of
 * calls is the file layout. ICO and bitmap fields go low byte first, PNG fields high byte first.
 */
#include "testicon.h"

namespace {

void Put16(std::string& out, unsigned value) {
    out += (char)(value & 0xff);
    out += (char)((value >> 8) & 0xff);
}

void Put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; i++) out += (char)((value >> (8 * i)) & 0xff);
}

void PutBig32(std::string& out, uint32_t value) {
    for (int i = 3; i >= 0; i--) out += (char)((value >> (8 * i)) & 0xff);
}

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

uint32_t Adler32(const std::string& bytes) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void PutChunk(std::string& png, const std::string& type, const std::string& data) {
    PutBig32(png, (uint32_t)data.size());
    png += type + data;
    // The checksum covers type and data but not the length.
    PutBig32(png, Crc32(type + data));
}

// A PNG of size x size RGBA pixels, a diagonal gradient, its image data in
// stored (uncompressed) deflate blocks.
std::string Png(unsigned size) {
    std::string raw;
    for (unsigned y = 0; y < size; y++) {
        raw += '\0';  // no filter
        for (unsigned x = 0; x < size; x++) {
            raw += (char)(x * 255 / size);
            raw += (char)(y * 255 / size);
            raw += (char)0x80;
            raw += (char)0xff;
        }
    }
    std::string zlib = "\x78\x01";
    // A stored block holds at most 65535 bytes. Size 256 gives 256 * 1025 = 262400 raw bytes, so
    // four full blocks and one of 260.
    for (size_t at = 0; at < raw.size(); at += 65535) {
        size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
        // Only the last block carries the final bit; the zero bits above it mean "stored".
        zlib += (char)(at + length == raw.size() ? 1 : 0);
        Put16(zlib, (unsigned)length);
        Put16(zlib, (unsigned)~length & 0xffff);
        zlib += raw.substr(at, length);
    }
    // The checksum is over the raw rows, not the block framing.
    PutBig32(zlib, Adler32(raw));
    std::string header;
    PutBig32(header, size);
    PutBig32(header, size);
    header += "\x08\x06";        // 8 bits a channel, RGBA
    header += std::string(3, '\0');  // deflate, adaptive filters, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", "");
    return png;
}

// An icon bitmap: its header (height doubled for the mask), a palette for 8
// and 4 bits, the colour rows and the AND mask, rows padded to 32 bits.
std::string Bitmap(unsigned size, unsigned bitCount) {
    std::string dib;
    Put32(dib, 40);
    Put32(dib, size);
    Put32(dib, 2 * size);
    Put16(dib, 1);
    Put16(dib, bitCount);
    Put32(dib, 0);  // no compression
    // Rounds up to whole 32-bit words: a 48-pixel mask row needs 48 bits, so 8 bytes.
    unsigned rowBytes = (size * bitCount + 31) / 32 * 4;
    unsigned maskBytes = (size + 31) / 32 * 4;
    Put32(dib, (rowBytes + maskBytes) * size);
    Put32(dib, 0);
    Put32(dib, 0);
    unsigned colors = bitCount <= 8 ? 1u << bitCount : 0;
    Put32(dib, colors);
    Put32(dib, 0);
    // A grey ramp from black to white; 16 colours step by 255 / 15 = 17.
    for (unsigned i = 0; i < colors; i++) Put32(dib, i * 0x010101u * (255 / (colors - 1)));
    for (unsigned y = 0; y < size; y++)
        for (unsigned b = 0; b < rowBytes; b++) dib += (char)((y + b) & 0xff);
    // Zero mask bits leave every pixel opaque.
    dib += std::string(maskBytes * size, '\0');
    return dib;
}

}  // namespace

std::string MakeIconFile(const std::vector<TestIconImage>& images) {
    std::string header, data;
    Put16(header, 0);
    Put16(header, 1);
    Put16(header, (unsigned)images.size());
    // Image data starts after the 6-byte header and 16 bytes per entry: 70 for four images.
    size_t offset = 6 + 16 * images.size();
    for (const TestIconImage& image : images) {
        std::string bytes = image.png ? Png(image.size) : Bitmap(image.size, image.bitCount);
        // 256 does not fit in a byte; the format writes it as 0.
        header += (char)(image.size >= 256 ? 0 : image.size);
        header += (char)(image.size >= 256 ? 0 : image.size);
        header += (char)(!image.png && image.bitCount < 8 ? 1u << image.bitCount : 0);
        header += '\0';
        Put16(header, image.entryLeavesDepthZero ? 0 : 1);
        Put16(header, image.entryLeavesDepthZero ? 0 : (image.png ? 32 : image.bitCount));
        Put32(header, (uint32_t)bytes.size());
        // Must be computed before this image is appended, while data.size() is still its start.
        Put32(header, (uint32_t)(offset + data.size()));
        data += bytes;
    }
    return header + data;
}

std::vector<TestIconImage> TestIconImages() {
    return {{16, 32, false, false}, {32, 32, false, false}, {48, 8, false, false}, {256, 32, true, true}};
}
