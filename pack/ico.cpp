// The images of an icon file.
#include "pack/ico.h"

#include <string.h>

#include "base/bytes.h"
#include "pack/packcore.h"

static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

// The bits of a PNG pixel: its bit depth times the channels of its colour
// type, or 0 for a colour type PNG does not have.
static unsigned PngPixelBits(unsigned depth, unsigned colorType) {
    switch (colorType) {
        case 0: return depth;      // grey
        case 2: return depth * 3;  // red, green, blue
        case 3: return depth;      // palette index
        case 4: return depth * 2;  // grey and alpha
        case 6: return depth * 4;  // red, green, blue and alpha
        default: return 0;
    }
}

// The bytes an icon's uncompressed bitmap needs at least for the
// dimensions its header (BITMAPINFOHEADER, at data) gives: the header, the
// palette and the colour rows, each row padded to 4 bytes. The header's
// height counts the colour and the mask rows; the mask is not counted, as
// some writers leave it out of 32-bit images. 0 for a compressed bitmap,
// whose size its data decide.
static uint64_t BitmapBytes(const uint8_t* data) {
    uint32_t compression = ReadLe32(data + 16);
    if (compression != 0 && compression != 3) return 0;
    int32_t width = (int32_t)ReadLe32(data + 4), height = (int32_t)ReadLe32(data + 8);
    uint64_t w = width < 0 ? (uint64_t)-(int64_t)width : (uint64_t)width;
    uint64_t h = (height < 0 ? (uint64_t)-(int64_t)height : (uint64_t)height) / 2;
    unsigned bits = ReadLe16(data + 14);
    uint32_t colorsUsed = ReadLe32(data + 32);
    uint64_t palette = colorsUsed != 0 ? colorsUsed : bits <= 8 ? (uint64_t)1 << bits : 0;
    uint64_t masks = compression == 3 && ReadLe32(data) == 40 ? 12 : 0;
    uint64_t colorRow = (w * bits + 31) / 32 * 4;
    // Dimensions whose bytes pass 64 bits are longer than any file.
    if (h != 0 && colorRow > (UINT64_MAX >> 2) / h) return UINT64_MAX;
    return ReadLe32(data) + masks + palette * 4 + colorRow * h;
}

// Checks the image and fills in the planes and bit count an entry left 0.
static bool CheckImage(IconImage* image, unsigned index) {
    const uint8_t* data = image->data;  // borrows the icon file's bytes
    if (image->size >= 8 && memcmp(data, pngSignature, 8) == 0) {
        // The first chunk is IHDR: its length 13, its type, width, height,
        // bit depth and colour type.
        if (image->size < 8 + 8 + 13 + 4 || ReadBe32(data + 8) != 13 || memcmp(data + 12, "IHDR", 4) != 0)
            return PackFail("image %u is a PNG without its IHDR chunk", index + 1);
        unsigned bits = PngPixelBits(data[24], data[25]);
        if (bits == 0 || ReadBe32(data + 16) == 0 || ReadBe32(data + 20) == 0)
            return PackFail("image %u is a PNG of an unknown kind", index + 1);
        if (image->planes == 0) image->planes = 1;
        if (image->bitCount == 0) image->bitCount = (uint16_t)bits;
        return true;
    }
    if (image->size >= 40 && ReadLe32(data) >= 40 && ReadLe32(data) <= image->size) {
        if (BitmapBytes(data) > image->size)
            return PackFail("image %u's bitmap is shorter than its dimensions", index + 1);
        if (image->planes == 0) image->planes = ReadLe16(data + 12);
        if (image->bitCount == 0) image->bitCount = ReadLe16(data + 14);
        return true;
    }
    return PackFail("image %u is neither a PNG nor a bitmap", index + 1);
}

bool ReadIconFile(const uint8_t* bytes, size_t length, ItemList<IconImage>* images) {
    if (length < 6 || ReadLe16(bytes) != 0 || ReadLe16(bytes + 2) != 1)
        return PackFail("it does not begin with an icon file's header");
    unsigned count = ReadLe16(bytes + 4);
    if (count == 0) return PackFail("it holds no image");
    if (length < 6 + 16 * (size_t)count) return PackFail("its directory of %u images is cut short", count);
    for (unsigned i = 0; i < count; i++) {
        const uint8_t* entry = bytes + 6 + 16 * i;  // borrows the file's bytes
        uint32_t size = ReadLe32(entry + 8), offset = ReadLe32(entry + 12);
        if (size == 0 || offset > length || size > length - offset)
            return PackFail("image %u lies outside the file", i + 1);
        IconImage image;
        image.width = entry[0];
        image.height = entry[1];
        image.colors = entry[2];
        image.planes = ReadLe16(entry + 4);
        image.bitCount = ReadLe16(entry + 6);
        image.data = bytes + offset;
        image.size = size;
        if (!CheckImage(&image, i)) return false;
        *AppendNewItem(images) = image;
    }
    return true;
}
