// Fuzz target: the certificate table at the end of a signed executable. The
// input is the file's bytes, read from memory; UnsignedImageSize is
// compared with a model that takes the rules one by one over the whole
// input at once.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/signature.h"
#include "fuzz_common.h"

namespace {

using fuzz::Number;

// The size without the table, or -1 when the table does not count.
int64_t Model(const std::string& file) {
  if (file.size() < 0x40 || file.compare(0, 2, "MZ") != 0) return -1;
  uint64_t pe = (uint64_t)Number(file, 0x3c, 4);
  if (pe > file.size() || file.compare(pe, 4, std::string("PE\0\0", 4)) != 0 || file.size() - pe < 4) return -1;
  int64_t optionalSize = Number(file, pe + 20, 2);
  int64_t magic = Number(file, pe + 24, 2);
  if (optionalSize < 0 || magic < 0) return -1;
  uint64_t countAt = magic == 0x10b ? 92 : magic == 0x20b ? 108 : 0;
  if (countAt == 0 || (uint64_t)optionalSize < countAt + 4) return -1;
  int64_t count = Number(file, pe + 24 + countAt, 4);
  if (count < 0 || countAt + 4 + (uint64_t)count * 8 > (uint64_t)optionalSize || count <= 4) return -1;
  int64_t offset = Number(file, pe + 24 + countAt + 4 + 32, 4);
  int64_t size = Number(file, pe + 24 + countAt + 4 + 36, 4);
  if (offset < 0 || size < 0 || size < 8 || (uint64_t)(offset + size) != file.size()) return -1;
  int64_t at = 0;
  while (at < size) {
    if (size - at < 8) return -1;
    int64_t length = Number(file, offset + at, 4);
    if (length < 8 || length > size - at) return -1;
    at += (length + 7) / 8 * 8;
  }
  return offset;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* bytes = fuzz::ExactCopy(data, size);
  MemoryBytes memory = {bytes, size};
  ByteSource source = MemoryByteSource(&memory);
  uint64_t unsignedSize = 12345;
  bool counts = UnsignedImageSize(&source, size, &unsignedSize);
  int64_t expected = Model(std::string((const char*)data, size));
  FUZZ_CHECK(counts == (expected >= 0), std::string(counts ? "counts" : "does not count") +
                                            ", the model says " + std::to_string(expected));
  if (counts) {
    FUZZ_CHECK((int64_t)unsignedSize == expected,
               std::to_string(unsignedSize) + ", expected " + std::to_string(expected));
  } else {
    FUZZ_CHECK(unsignedSize == 12345, "changed without counting");
  }
  free(bytes);
  return 0;
}
