// Fuzz target: a jar's manifest. The first input byte chooses how the rest
// becomes a jar:
//
//   control & 3 == 0   the rest is the jar's bytes as they are;
//   control & 3 == 2   a sound jar is built around the manifest bytes M,
//                      then damaged: the byte after the parameter byte
//                      gives the number of patches (its low 3 bits), each
//                      three bytes (a 16-bit offset into the jar, taken
//                      modulo its size, and the byte to write there), and
//                      its bit 3 a ZIP64 end record; M follows;
//   control & 3 == 3   a sound jar with a ZIP64 end record is built around
//                      M, the rest of the input;
//   control & 3 == 1   a sound jar is built around M, the rest of the input.
//
// The other bits of the control byte shape the jar built: bit 2 stores M
// (else it is deflated at a level from the parameter byte, which follows
// the control byte in the built modes), bit 3 gives M a data descriptor,
// bit 4 puts bytes before the jar (bit 5: with offsets counting them),
// bit 6 puts other entries before M, bit 7 adds an end comment.
//
// A sound jar built around M must give exactly M, and the attributes of
// that manifest must be those of the manifest model (manifest_model.h).
// Raw and damaged jars are compared with a model of the jar reader written
// over a string. Every jar is read through a source that checks each read
// stays inside the bytes, into a buffer that holds a text of its own.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "fuzz_common.h"
#include "jar/jarfile.h"
#include "jar/manifest.h"
#include "manifest_model.h"
#include "zipwriter.h"

namespace {

const char kManifestName[] = "META-INF/MANIFEST.MF";

// ---- The reading under test ----------------------------------------------

size_t ReadChecked(void* context, uint64_t offset, void* buffer, size_t count) {
  const std::string* bytes = (const std::string*)context;
  FUZZ_CHECK(offset <= bytes->size() && count <= bytes->size() - offset,
             "a read of " + std::to_string(count) + " bytes at " + std::to_string(offset) + " of " +
                 std::to_string(bytes->size()));
  memcpy(buffer, bytes->data() + offset, count);
  return count;
}

bool CoreManifest(const std::string& jar, std::string* manifest) {
  static const char kept[] = "kept";
  ByteSource source = {jar.size(), ReadChecked, (void*)&jar};
  TextBuffer buffer = {NULL, 0, 0};
  AppendText(&buffer, kept, 4);
  bool sound = ReadJarManifest(&source, &buffer);
  FUZZ_CHECK(buffer.length >= 4 && memcmp(buffer.text, kept, 4) == 0, "the buffer's own text was changed");
  FUZZ_CHECK(buffer.text[buffer.length] == '\0', "the buffer's text is not terminated");
  *manifest = std::string(buffer.text + 4, buffer.length - 4);
  free(buffer.text);
  if (!sound) FUZZ_CHECK(manifest->empty(), "a refused jar appended bytes");
  return sound;
}

// ---- The model of the jar reader -----------------------------------------

uint32_t U16(const std::string& b, uint64_t at) {
  return (uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8;
}

uint32_t U32(const std::string& b, uint64_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

uint64_t U64(const std::string& b, uint64_t at) {
  return U32(b, at) | (uint64_t)U32(b, at + 4) << 32;
}

bool Mark(const std::string& b, uint64_t at, const char* mark) {
  return b.compare(at, 4, mark, 4) == 0;
}

// Inflates exactly compressed into exactly size bytes.
bool ModelInflate(const std::string& compressed, uint32_t size, std::string* out) {
  z_stream stream = {};
  if (inflateInit2(&stream, -15) != Z_OK) return false;
  std::string buffer(size + 1, '\0');
  stream.next_in = (Bytef*)compressed.data();
  stream.avail_in = (uInt)compressed.size();
  stream.next_out = (Bytef*)&buffer[0];
  stream.avail_out = (uInt)buffer.size();
  int status = inflate(&stream, Z_FINISH);
  bool sound = status == Z_STREAM_END && stream.total_out == size && stream.avail_in == 0;
  inflateEnd(&stream);
  if (sound) *out = buffer.substr(0, size);
  return sound;
}

bool ModelManifest(const std::string& b, std::string* manifest) {
  uint64_t size = b.size();
  if (size < 22) return false;
  uint64_t end = 0;
  bool found = false;
  uint64_t lowest = size - 22 > 65535 ? size - 22 - 65535 : 0;
  for (uint64_t at = size - 22 + 1; at-- > lowest;) {
    if (Mark(b, at, "PK\x05\x06") && U16(b, at + 20) == size - at - 22) {
      end = at;
      found = true;
      break;
    }
  }
  if (!found) return false;
  uint64_t entries = U16(b, end + 10), directorySize = U32(b, end + 12), directoryOffset = U32(b, end + 16);
  // The directory ends where the ZIP64 end record begins, or the end record.
  uint64_t directoryEnd = end;
  if (end >= 20 && Mark(b, end - 20, "PK\x06\x07")) {
    // A locator: the ZIP64 end record of 56 bytes right before it counts,
    // all on disk 0 of one disk (or none).
    uint64_t locator = end - 20;
    if (U32(b, locator + 4) != 0 || U32(b, locator + 16) > 1) return false;
    if ((U16(b, end + 4) != 0 && U16(b, end + 4) != 0xFFFF) || (U16(b, end + 6) != 0 && U16(b, end + 6) != 0xFFFF))
      return false;
    if (locator < 56) return false;
    uint64_t record = locator - 56;
    if (!Mark(b, record, "PK\x06\x06") || U64(b, record + 4) != 44) return false;
    if (U32(b, record + 16) != 0 || U32(b, record + 20) != 0 || U64(b, record + 24) != U64(b, record + 32))
      return false;
    entries = U64(b, record + 32);
    directorySize = U64(b, record + 40);
    directoryOffset = U64(b, record + 48);
    directoryEnd = record;
  } else {
    if (U16(b, end + 4) != 0 || U16(b, end + 6) != 0 || U16(b, end + 8) != entries) return false;
    if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) return false;
  }
  if (directorySize > directoryEnd || directoryOffset > directoryEnd - directorySize) return false;
  uint64_t directory = directoryEnd - directorySize, base = directory - directoryOffset;
  uint64_t at = directory;
  bool have = false;
  uint64_t header = 0;
  for (uint64_t i = 0; i < entries; i++) {
    if (at + 46 > directoryEnd || !Mark(b, at, "PK\x01\x02")) return false;
    uint64_t next = at + 46 + U16(b, at + 28) + U16(b, at + 30) + U16(b, at + 32);
    if (next > directoryEnd) return false;
    if (!have && b.compare(at + 46, U16(b, at + 28), kManifestName) == 0) {
      have = true;
      header = at;
    }
    at = next;
  }
  if (at != directoryEnd) return false;
  if (!have) return true;
  uint32_t flags = U16(b, header + 8), method = U16(b, header + 10), crc = U32(b, header + 16);
  uint32_t compressed = U32(b, header + 20), length = U32(b, header + 24);
  uint32_t disk = U16(b, header + 34), offset = U32(b, header + 42);
  if (disk != 0 || compressed == 0xFFFFFFFF || length == 0xFFFFFFFF || offset == 0xFFFFFFFF) return false;
  if ((flags & 0x2041) != 0 || length > (1u << 20)) return false;
  if (offset > directory - base) return false;
  uint64_t local = base + offset;
  if (local + 30 > directory || !Mark(b, local, "PK\x03\x04")) return false;
  uint32_t localFlags = U16(b, local + 6);
  if ((localFlags & 0x2041) != 0 || U16(b, local + 8) != method) return false;
  if (U32(b, local + 18) == 0xFFFFFFFF || U32(b, local + 22) == 0xFFFFFFFF) return false;
  if ((localFlags & 8) == 0 &&
      (U32(b, local + 14) != crc || U32(b, local + 18) != compressed || U32(b, local + 22) != length))
    return false;
  if (U16(b, local + 26) != 20) return false;
  uint64_t data = local + 30 + 20 + U16(b, local + 28);
  if (data > directory || compressed > directory - data) return false;
  if (b.compare(local + 30, 20, kManifestName) != 0) return false;
  std::string bytes;
  if (method == 0) {
    if (compressed != length) return false;
    bytes = b.substr(data, length);
  } else if (method != 8 || !ModelInflate(b.substr(data, compressed), length, &bytes)) {
    return false;
  }
  if (crc32(0, (const Bytef*)bytes.data(), (uInt)bytes.size()) != crc) return false;
  *manifest = bytes;
  return true;
}

// ---- Jars built around a manifest -------------------------------------

ZipLayout BuildJar(uint8_t control, uint8_t parameter, bool zip64, const std::string& manifest) {
  ZipEntry entry;
  entry.name = kManifestName;
  entry.data = manifest;
  entry.method = (control & 0x04) != 0 ? 0 : 8;
  entry.level = parameter % 10;
  // A small window and little memory: deflating stays cheap for each input.
  entry.windowBits = 9;
  entry.memLevel = 1;
  entry.descriptor = (control & 0x08) != 0;
  std::vector<ZipEntry> entries;
  if ((control & 0x40) != 0) {
    for (int i = 0; i < 1 + (parameter >> 4); i++) {
      ZipEntry other;
      other.name = i == 0 ? "META-INF/" : "app/C" + std::to_string(i) + ".class";
      other.method = 0;
      other.data = std::string((size_t)i * 3, 'c');
      entries.push_back(other);
    }
  }
  entries.push_back(entry);
  ZipEntry last;
  last.name = "app/Main.class";
  last.method = 0;
  last.data = "\xca\xfe\xba\xbe";
  entries.push_back(last);
  ZipOptions options;
  if ((control & 0x10) != 0) options.prefix = std::string(16 + parameter, '\x7f') + "PK\x05\x06";
  options.offsetsCountPrefix = (control & 0x20) != 0;
  if ((control & 0x80) != 0) options.comment = "comment " + std::to_string(parameter);
  options.zip64 = zip64;
  return BuildZip(entries, options);
}

void CompareWithModel(const std::string& jar) {
  std::string found, expected;
  bool sound = CoreManifest(jar, &found);
  bool modelSound = ModelManifest(jar, &expected);
  FUZZ_CHECK(sound == modelSound, sound ? "read a jar the model refuses" : "refused a jar the model reads");
  FUZZ_CHECK(found == expected, "read " + std::to_string(found.size()) + " bytes, the model " +
                                    std::to_string(expected.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint8_t control = data[0];
  if ((control & 3) == 0) {
    CompareWithModel(std::string((const char*)data + 1, size - 1));
    return 0;
  }
  uint8_t parameter = data[1];
  size_t at = 2;
  std::vector<std::pair<uint16_t, uint8_t>> patches;
  bool zip64 = (control & 3) == 3;
  if ((control & 3) == 2) {
    if (size < 3) return 0;
    int count = data[2] & 7;
    zip64 = (data[2] & 8) != 0;
    at = 3;
    for (int i = 0; i < count && at + 3 <= size; i++, at += 3)
      patches.push_back({(uint16_t)(data[at] | data[at + 1] << 8), data[at + 2]});
  }
  std::string manifest((const char*)data + at, size - at);
  ZipLayout jar = BuildJar(control, parameter, zip64, manifest);
  if (!patches.empty()) {
    for (const auto& patch : patches) jar.bytes[patch.first % jar.bytes.size()] = (char)patch.second;
    CompareWithModel(jar.bytes);
    return 0;
  }
  std::string found;
  FUZZ_CHECK(CoreManifest(jar.bytes, &found), "refused a sound jar");
  FUZZ_CHECK(found == manifest, "read " + fuzz::Shown(found) + ", built around " + fuzz::Shown(manifest));
  std::vector<fuzz::LogicalLine> lines = fuzz::MainSectionLines(manifest);
  for (const std::string& name : fuzz::NamesToAsk(lines, parameter)) {
    char* value = FindManifestAttribute(found.data(), found.size(), name.c_str());
    std::string got = value != nullptr ? std::string(value) : fuzz::Absent();
    free(value);
    std::string expected = fuzz::ModelAttribute(lines, name);
    FUZZ_CHECK(got == expected,
               fuzz::Shown(name) + ": " + fuzz::ShownValue(got) + ", expected " + fuzz::ShownValue(expected));
  }
  return 0;
}
