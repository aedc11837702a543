// Fuzz target: the pack command's PE reader and writer. The input is an
// image's bytes, read from memory. Every resource ReadPeImage finds lies
// inside the input; when WritePeImage writes the image again with the same
// resources, the copy reads back with the same resources, the same
// sections, and nothing after its last section's data.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "pack/packcore.h"
#include "pack/pefile.h"

namespace {

std::string Key(const ResourceId& id) {
  if (!id.named) return "#" + std::to_string(id.number);
  return "$" + std::string(id.name.units.bytes != nullptr ? (const char*)id.name.units.bytes : "", id.name.units.length);
}

// Each resource: its type, name, language and code page as one text, and
// its bytes (borrowed from the image's input).
struct Entry {
  std::string key;
  const uint8_t* data;
  size_t size;
  bool operator<(const Entry& other) const {
    if (key != other.key) return key < other.key;
    int order = memcmp(data, other.data, std::min(size, other.size));
    return order != 0 ? order < 0 : size < other.size;
  }
  bool operator==(const Entry& other) const {
    return key == other.key && size == other.size && memcmp(data, other.data, size) == 0;
  }
};

std::vector<Entry> Contents(const PeImage& image) {
  std::vector<Entry> contents;
  const Resource* all = image.resources.items;
  for (size_t i = 0; i < image.resources.count; i++)
    contents.push_back({Key(all[i].type) + "/" + Key(all[i].name) + "/" + std::to_string(all[i].language) + "/" +
                            std::to_string(all[i].codePage),
                        (const uint8_t*)all[i].data, all[i].size});
  std::sort(contents.begin(), contents.end());
  return contents;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* bytes = fuzz::ExactCopy(data, size);
  PeImage image;
  if (ReadPeImage(bytes, size, &image)) {
    const Resource* all = image.resources.items;
    size_t count = image.resources.count;
    for (size_t i = 0; i < count; i++)
      FUZZ_CHECK(all[i].data >= bytes && all[i].data + all[i].size <= bytes + size, "a resource outside the input");
    ByteBuffer out = {NULL, 0, 0};
    if (WritePeImage(&image, &image.resources, &out)) {
      PeImage copy;
      FUZZ_CHECK(ReadPeImage(out.bytes, out.length, &copy),
                 std::string("the copy does not read back: ") + packError);
      size_t sections = copy.sections.count;
      FUZZ_CHECK(sections == image.sections.count, "section count");
      FUZZ_CHECK(copy.resources.count == count, "resource count");
      FUZZ_CHECK(Contents(copy) == Contents(image), "the resources changed");
      uint64_t end = 0;
      const PeSection* laid = copy.sections.items;
      for (size_t i = 0; i < sections; i++)
        if (laid[i].rawSize != 0 && (uint64_t)laid[i].rawOffset + laid[i].rawSize > end)
          end = (uint64_t)laid[i].rawOffset + laid[i].rawSize;
      FUZZ_CHECK(end == out.length, "bytes after the last section");
      FreePeImage(&copy);
    }
    FreeByteBuffer(&out);
  }
  FreePeImage(&image);
  free(bytes);
  return 0;
}
