// Fuzz target: the import table of a VM library. The input is the file's
// bytes, read from memory; ReadLibraryImports is compared with a model
// that finds each field by its offset in the input as a string.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "runtime/libimports.h"

namespace {

using fuzz::Number;

// When whole is false, names still holds what was found before the walk stopped, and the target
// compares those names too.
struct Model {
  bool whole = false;
  std::vector<std::string> names;
};

// Where rva lies in the file, and how many bytes of its section's data
// follow it there: the first section whose addresses and stored bytes hold
// it. False when none does.
bool Locate(const std::string& file, uint64_t table, int64_t count, uint64_t rva, uint64_t* offset,
            uint64_t* available) {
  for (int64_t i = 0; i < count; i++) {
    uint64_t header = table + (uint64_t)i * 40;
    uint64_t virtualSize = (uint64_t)Number(file, header + 8, 4);
    uint64_t start = (uint64_t)Number(file, header + 12, 4);
    uint64_t rawSize = (uint64_t)Number(file, header + 16, 4);
    uint64_t rawOffset = (uint64_t)Number(file, header + 20, 4);
    // A virtual size of 0 means the raw size counts alone. Raw 0x200 with virtual 0x150 leaves
    // 0x150 usable bytes.
    uint64_t size = std::min(rawSize, virtualSize != 0 ? virtualSize : rawSize);
    if (rva >= start && rva - start < size) {
      *offset = rawOffset + (rva - start);
      *available = size - (rva - start);
      return true;
    }
  }
  return false;
}

Model Expected(const std::string& file) {
  Model model;
  if (file.size() < 0x40 || file.compare(0, 2, "MZ") != 0) return model;
  uint64_t pe = (uint64_t)Number(file, 0x3c, 4);
  if (Number(file, pe, 4) != 0x4550) return model;
  int64_t sections = Number(file, pe + 6, 2);
  int64_t optionalSize = Number(file, pe + 20, 2);
  int64_t magic = Number(file, pe + 24, 2);
  if (sections < 0 || optionalSize < 0 || magic < 0) return model;
  // The directory count sits at 92 in a PE32 optional header and at 108 in a PE32+ one; another
  // magic leaves 0 and is refused.
  uint64_t countAt = magic == 0x10b ? 92 : magic == 0x20b ? 108 : 0;
  if (countAt == 0 || (uint64_t)optionalSize < countAt + 4) return model;
  int64_t count = Number(file, pe + 24 + countAt, 4);
  // The directories must fit the optional header: 16 of them in PE32 need 92 + 4 + 128 = 224
  // bytes.
  if (count < 0 || countAt + 4 + (uint64_t)count * 8 > (uint64_t)optionalSize) return model;
  // Imports are the second directory, so with fewer than two there is nothing to import and the
  // empty list is complete.
  if (count <= 1) {
    model.whole = true;
    return model;
  }
  int64_t tableRva = Number(file, pe + 24 + countAt + 4 + 8, 4);
  // The size only has to be readable; its value does not bound the walk, which ends at a
  // descriptor with a zero name or thunk.
  if (tableRva < 0 || Number(file, pe + 24 + countAt + 4 + 12, 4) < 0) return model;
  if (tableRva == 0) {
    model.whole = true;
    return model;
  }
  uint64_t table = pe + 24 + (uint64_t)optionalSize;
  // Locate reads the section headers without checks of its own, so the whole table must lie in the
  // file before it is called.
  if (table > file.size() || file.size() - table < (uint64_t)sections * 40) return model;
  for (uint64_t index = 0;; index++) {
    uint64_t rva = (uint64_t)tableRva + index * 20;
    uint64_t offset = 0, available = 0;
    // Each descriptor is located afresh and must have all 20 bytes inside one section.
    if (rva > 0xffffffffu || !Locate(file, table, sections, rva, &offset, &available) || available < 20) return model;
    int64_t nameRva = Number(file, offset + 12, 4);
    int64_t thunk = Number(file, offset + 16, 4);
    // Locate trusts the section headers' claims, so an offset past the file's end shows up only
    // here, as a negative Number.
    if (nameRva < 0 || thunk < 0 || Number(file, offset, 4) < 0) return model;
    if (nameRva == 0 || thunk == 0) {
      model.whole = true;
      return model;
    }
    // Tested after the end marker, so exactly maxImportedLibraries names followed by a marker are
    // whole; one more descriptor makes the list incomplete but keeps the names.
    if (index == maxImportedLibraries) return model;
    if (!Locate(file, table, sections, (uint64_t)nameRva, &offset, &available)) return model;
    // The extra byte is for the terminator, so a name of exactly maxImportedNameLength still
    // passes.
    uint64_t wanted = std::min<uint64_t>(available, maxImportedNameLength + 1);
    // All the wanted bytes must be in the file, even when the name would end sooner.
    if (offset > file.size() || file.size() - offset < wanted) return model;
    std::string bytes = file.substr(offset, wanted);
    size_t end = bytes.find('\0');
    if (end == std::string::npos) return model;
    model.names.push_back(bytes.substr(0, end));
  }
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
  ArgList names = {NULL, 0, 0};
  bool whole = ReadLibraryImports(&source, &names);
  std::vector<std::string> read;
  // The names are copied into strings here because the list is freed before the comparison.
  for (int i = 0; i < names.count; i++) read.push_back(names.items[i]);
  FreeArgList(&names);
  free(bytes);
  Model model = Expected(std::string((const char*)data, size));
  FUZZ_CHECK(whole == model.whole, std::string(whole ? "whole" : "not whole") + ", the model says otherwise");
  // Checked for incomplete tables as well, so the reader must stop after the same names as the
  // model.
  FUZZ_CHECK(read == model.names, "read " + fuzz::Shown(read) + ", the model " + fuzz::Shown(model.names));
  return 0;
}
