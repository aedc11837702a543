// Fuzz target: the pack command's icon file reader. The input is the icon
// file's bytes, read from memory; ReadIconFile is compared with a model
// that takes the file's rules one by one.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_common.h"
#include "pack/ico.h"
#include "pack/packcore.h"

namespace {

// Builds the value from its highest byte down, so bytes 34 12 give 0x12 and then 0x1234. The cast
// to uint8_t stops a byte above 0x7f from sign-extending. Nothing here checks at, so callers must
// compare sizes first.
unsigned Little(const std::string& b, size_t at, int width) {
  unsigned value = 0;
  for (int i = width - 1; i >= 0; i--) value = value << 8 | (uint8_t)b[at + i];
  return value;
}

unsigned Big32(const std::string& b, size_t at) {
  return (unsigned)(uint8_t)b[at] << 24 | (unsigned)(uint8_t)b[at + 1] << 16 | (unsigned)(uint8_t)b[at + 2] << 8 |
         (uint8_t)b[at + 3];
}

// Offset comes before size here, while the directory entry stores the size at byte 8 and the
// offset at byte 12; the initializer in Model therefore reads them in swapped order.
struct ModelImage {
  unsigned width, height, colors, planes, bits;
  size_t offset, size;
};

// The images, or false when the file is not one.
bool Model(const std::string& file, std::vector<ModelImage>* images) {
  if (file.size() < 6 || Little(file, 0, 2) != 0 || Little(file, 2, 2) != 1) return false;
  unsigned count = Little(file, 4, 2);
  if (count == 0 || file.size() < 6 + 16 * (size_t)count) return false;
  for (unsigned i = 0; i < count; i++) {
    size_t e = 6 + 16 * i;
    ModelImage image = {(uint8_t)file[e], (uint8_t)file[e + 1], (uint8_t)file[e + 2], Little(file, e + 4, 2),
                        Little(file, e + 6, 2), Little(file, e + 12, 4), Little(file, e + 8, 4)};
    // Subtracting after the offset test keeps a huge offset plus size from wrapping round to a
    // small number.
    if (image.size == 0 || image.offset > file.size() || image.size > file.size() - image.offset) return false;
    std::string data = file.substr(image.offset, image.size);
    if (data.size() >= 8 && data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
      // 33 bytes are the 8-byte signature plus a whole IHDR chunk: length, type, 13 data bytes and
      // CRC. The fixed offsets read below rely on it.
      if (data.size() < 33 || Big32(data, 8) != 13 || data.compare(12, 4, "IHDR") != 0) return false;
      unsigned depth = (uint8_t)data[24], type = (uint8_t)data[25];
      // An unlisted colour type gives 0 channels and is refused. Type 6 at depth 8 gives 4 * 8 =
      // 32 bits.
      unsigned channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : type == 6 ? 4 : 0;
      if (channels == 0 || depth * channels == 0 || Big32(data, 16) == 0 || Big32(data, 20) == 0) return false;
      if (image.planes == 0) image.planes = 1;
      if (image.bits == 0) image.bits = depth * channels;
    } else if (data.size() >= 40 && Little(data, 0, 4) >= 40 && Little(data, 0, 4) <= data.size()) {
      // An uncompressed bitmap holds at least its header, its palette and
      // its colour rows (half the header's height), each row of whole
      // 32-bit words.
      unsigned compression = Little(data, 16, 4);
      // Other compression values skip the size test, because the dimensions don't tell how many
      // bytes their rows take.
      if (compression == 0 || compression == 3) {
        int32_t width = (int32_t)Little(data, 4, 4), height = (int32_t)Little(data, 8, 4);
        // In 128 bits, negating the lowest int32_t and multiplying width, depth and height cannot
        // overflow.
        __int128 w = width < 0 ? -(__int128)width : width, h = (height < 0 ? -(__int128)height : height) / 2;
        __int128 bits = Little(data, 14, 2), used = Little(data, 32, 4);
        // A stated palette size wins at any depth; otherwise 8 bits give 256 entries and 24 bits
        // none.
        __int128 palette = used != 0 ? used : bits <= 8 ? (__int128)1 << (int)bits : 0;
        __int128 masks = compression == 3 && Little(data, 0, 4) == 40 ? 12 : 0;
        // Rounds up to whole words: 3 pixels of 24 bits are 72 bits, so (72 + 31) / 32 = 3 words,
        // or 12 bytes.
        __int128 rowWords = (w * bits + 31) / 32;
        if ((__int128)Little(data, 0, 4) + masks + 4 * palette + 4 * rowWords * h > (__int128)data.size())
          return false;
      }
      if (image.planes == 0) image.planes = Little(data, 12, 2);
      if (image.bits == 0) image.bits = Little(data, 14, 2);
    } else {
      return false;
    }
    // Images found before a bad entry stay in the vector when Model returns false, so the list
    // counts only after true.
    images->push_back(image);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* bytes = fuzz::ExactCopy(data, size);
  ItemList<IconImage> images = {NULL, 0, 0};
  bool read = ReadIconFile(bytes, size, &images);
  std::vector<ModelImage> expected;
  bool modelRead = Model(std::string((const char*)data, size), &expected);
  FUZZ_CHECK(read == modelRead, std::string(read ? "read" : "refused") + ", the model " +
                                    (modelRead ? "reads it" : "refuses it") + (read ? "" : ": " + std::string(packError)));
  if (read) {
    // The counts must agree before the loop, which indexes the reader's items by the model's
    // count.
    FUZZ_CHECK(images.count == expected.size(), "image count");
    const IconImage* got = images.items;
    for (size_t i = 0; i < expected.size(); i++) {
      const ModelImage& e = expected[i];
      // The data pointers are compared, not just the contents: each image must point into the
      // input buffer, which is why bytes is freed only at the end.
      FUZZ_CHECK(got[i].width == e.width && got[i].height == e.height && got[i].colors == e.colors &&
                     got[i].planes == e.planes && got[i].bitCount == e.bits &&
                     got[i].data == bytes + e.offset && got[i].size == e.size,
                 "image " + std::to_string(i + 1) + " differs from the model");
    }
  }
  FreeItemList(&images);
  free(bytes);
  return 0;
}
