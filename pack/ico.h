// Reading an icon file (.ico): its images, each a PNG or a device-
// independent bitmap, with what an icon group's entry says of each. Pure
// over bytes.
#ifndef ICO_H
#define ICO_H

#include <stddef.h>
#include <stdint.h>

#include "base/memory.h"

// One image of an icon file, as an icon group lists it.
struct IconImage {
    uint8_t width, height;  // in pixels; 0 stands for 256
    uint8_t colors;         // palette entries; 0 for 256 or more
    uint16_t planes, bitCount;
    const uint8_t* data;    // borrows the icon file's bytes: the image as stored
    uint32_t size;
};

// Reads the icon file of length bytes into images, appended in the file's
// order. The file holds a header (reserved 0,
// type 1, a count of at least 1), the count's directory entries, and for
// each an image inside the file: a PNG (its signature and IHDR chunk) or a
// bitmap (a BITMAPINFOHEADER of at least 40 bytes). An entry's planes and
// bit count of 0 are taken from the image (a PNG's bit depth times its
// channels). Returns false with packError saying why when the bytes are
// not such a file.
bool ReadIconFile(const uint8_t* bytes, size_t length, ItemList<IconImage>* images);

#endif
