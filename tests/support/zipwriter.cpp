// The tests' ZIP writer.
#include "zipwriter.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <stdexcept>

namespace {

// Low byte first whatever the host's byte order: 0x0314 is appended as 14 03. The wider appends
// split their value into halves and end up here.
void Append16(std::string& bytes, uint16_t value) {
  bytes += (char)(value & 0xFF);
  bytes += (char)(value >> 8);
}

void Append32(std::string& bytes, uint32_t value) {
  Append16(bytes, (uint16_t)(value & 0xFFFF));
  Append16(bytes, (uint16_t)(value >> 16));
}

void Append64(std::string& bytes, uint64_t value) {
  Append32(bytes, (uint32_t)value);
  Append32(bytes, (uint32_t)(value >> 32));
}

}  // namespace

// Overwrites two bytes in place and never grows the string. The at() call is there for its bounds
// check alone: it throws std::out_of_range before either byte is changed.
void Put16(std::string& bytes, size_t offset, uint16_t value) {
  bytes.at(offset + 1);
  bytes[offset] = (char)(value & 0xFF);
  bytes[offset + 1] = (char)(value >> 8);
}

// Each half is checked on its own, so a field that runs past the end can have its low half written
// before the throw.
void Put32(std::string& bytes, size_t offset, uint32_t value) {
  Put16(bytes, offset, (uint16_t)(value & 0xFFFF));
  Put16(bytes, offset + 2, (uint16_t)(value >> 16));
}

void Put64(std::string& bytes, size_t offset, uint64_t value) {
  Put32(bytes, offset, (uint32_t)value);
  Put32(bytes, offset + 4, (uint32_t)(value >> 32));
}

uint16_t Get16(const std::string& bytes, size_t offset) {
  // Without the unsigned char casts, a byte such as 0xFF could be sign-extended and overwrite the
  // other half of the result.
  return (uint16_t)((unsigned char)bytes.at(offset) | (unsigned char)bytes.at(offset + 1) << 8);
}

uint32_t Get32(const std::string& bytes, size_t offset) {
  // The upper half is widened before the shift; as a promoted int, 0x8000 << 16 would not fit.
  return Get16(bytes, offset) | (uint32_t)Get16(bytes, offset + 2) << 16;
}

uint64_t Get64(const std::string& bytes, size_t offset) {
  return Get32(bytes, offset) | (uint64_t)Get32(bytes, offset + 4) << 32;
}

uint32_t Crc32(const std::string& data) {
  return (uint32_t)crc32(crc32(0L, Z_NULL, 0), (const Bytef*)data.data(), (uInt)data.size());
}

std::string Deflate(const std::string& data, int level, int windowBits, int memLevel) {
  z_stream stream = {};
  // A negative window size makes zlib emit raw deflate data, without its header and checksum.
  if (deflateInit2(&stream, level, Z_DEFLATED, -windowBits, memLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // deflateBound gives the worst-case size for these settings, so one Z_FINISH call can complete
  // the stream; the string is cut to the real length afterwards.
  std::string out(deflateBound(&stream, (uLong)data.size()), '\0');
  stream.next_in = (Bytef*)data.data();
  stream.avail_in = (uInt)data.size();
  stream.next_out = (Bytef*)&out[0];
  stream.avail_out = (uInt)out.size();
  int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  // Tested only after deflateEnd, so zlib's state is released on failure too.
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

ZipLayout BuildZip(const std::vector<ZipEntry>& entries, const ZipOptions& options) {
  ZipLayout zip;
  zip.bytes = options.prefix;
  // Offsets as the archive records them.
  size_t base = options.offsetsCountPrefix ? 0 : options.prefix.size();
  std::vector<std::string> written;
  for (const ZipEntry& entry : entries) {
    std::string stored =
        entry.method == 8 ? Deflate(entry.data, entry.level, entry.windowBits, entry.memLevel) : entry.data;
    uint32_t crc = Crc32(entry.data);
    // Bit 3 announces the data descriptor. The central header repeats the same flags but carries
    // the real CRC and sizes.
    uint16_t flags = (uint16_t)(entry.flags | (entry.descriptor ? 0x0008 : 0));
    zip.local.push_back(zip.bytes.size());
    std::string& b = zip.bytes;
    Append32(b, 0x04034b50);
    Append16(b, 20);
    Append16(b, flags);
    Append16(b, entry.method);
    Append16(b, 0);  // time
    Append16(b, 0x21);  // date: 1980-01-01
    Append32(b, entry.descriptor ? 0 : crc);
    Append32(b, entry.descriptor ? 0 : (uint32_t)stored.size());
    Append32(b, entry.descriptor ? 0 : (uint32_t)entry.data.size());
    Append16(b, (uint16_t)entry.name.size());
    Append16(b, (uint16_t)entry.localExtra.size());
    b += entry.name;
    b += entry.localExtra;
    zip.data.push_back(b.size());
    b += stored;
    if (entry.descriptor) {
      Append32(b, 0x08074b50);
      Append32(b, crc);
      Append32(b, (uint32_t)stored.size());
      Append32(b, (uint32_t)entry.data.size());
    }
    // Kept for the second loop, which needs the compressed size for the central header.
    written.push_back(stored);
  }
  zip.directory = zip.bytes.size();
  for (size_t i = 0; i < entries.size(); i++) {
    const ZipEntry& entry = entries[i];
    uint16_t flags = (uint16_t)(entry.flags | (entry.descriptor ? 0x0008 : 0));
    zip.central.push_back(zip.bytes.size());
    std::string& b = zip.bytes;
    Append32(b, 0x02014b50);
    Append16(b, 0x0314);  // made by: Unix, 2.0
    Append16(b, 20);
    Append16(b, flags);
    Append16(b, entry.method);
    Append16(b, 0);
    Append16(b, 0x21);
    Append32(b, Crc32(entry.data));
    Append32(b, (uint32_t)written[i].size());
    Append32(b, (uint32_t)entry.data.size());
    Append16(b, (uint16_t)entry.name.size());
    Append16(b, (uint16_t)entry.centralExtra.size());
    Append16(b, (uint16_t)entry.comment.size());
    Append16(b, 0);  // disk
    Append16(b, 0);  // internal attributes
    Append32(b, 0);  // external attributes
    Append32(b, (uint32_t)(zip.local[i] - base));
    b += entry.name;
    b += entry.centralExtra;
    b += entry.comment;
  }
  std::string& b = zip.bytes;
  // Measured before the ZIP64 records are appended, since they are not part of the directory.
  uint64_t directorySize = b.size() - zip.directory;
  if (options.zip64) {
    zip.zip64End = b.size();
    Append32(b, 0x06064b50);
    // 2+2+4+4 bytes, then four 8-byte numbers, make 44; the signature and this field bring the
    // record to 56.
    Append64(b, 44);  // the bytes after this field
    Append16(b, 0x032d);  // made by: Unix, 4.5
    Append16(b, 45);
    Append32(b, 0);  // this disk
    Append32(b, 0);  // the directory's disk
    Append64(b, entries.size());
    Append64(b, entries.size());
    Append64(b, directorySize);
    Append64(b, zip.directory - base);
    zip.zip64Locator = b.size();
    Append32(b, 0x07064b50);
    Append32(b, 0);  // the ZIP64 end record's disk
    Append64(b, zip.zip64End - base);
    Append32(b, 1);  // disks in all
  }
  zip.end = b.size();
  Append32(b, 0x06054b50);
  Append16(b, 0);
  Append16(b, 0);
  // All-ones marks send a reader to the ZIP64 record for the real values.
  Append16(b, options.zip64 ? 0xFFFF : (uint16_t)entries.size());
  Append16(b, options.zip64 ? 0xFFFF : (uint16_t)entries.size());
  Append32(b, options.zip64 ? 0xFFFFFFFF : (uint32_t)directorySize);
  Append32(b, options.zip64 ? 0xFFFFFFFF : (uint32_t)(zip.directory - base));
  Append16(b, (uint16_t)options.comment.size());
  b += options.comment;
  return zip;
}

// Entries stay where they were, so their recorded offsets remain valid; only the directory and
// what follows it move. With directory 1000, base 100 and hole 4000, the tail lands at 5000 and
// the end record says 4900.
void WriteZipWithHole(const std::string& path, const ZipLayout& zip, size_t base, uint64_t hole) {
  std::string tail = zip.bytes.substr(zip.directory);
  // Without a hole the field is left alone, which preserves a ZIP64 archive's all-ones mark.
  if (hole != 0)
    Put32(tail, zip.end - zip.directory + zipfield::endDirectoryOffset, (uint32_t)(zip.directory - base + hole));
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
  if (fd < 0) throw std::runtime_error("cannot write " + path);
  // pwrite past the end of the file leaves a gap that reads as zeros. A short write counts as
  // failure, and the partial file stays on disk.
  bool written = write(fd, zip.bytes.data(), zip.directory) == (ssize_t)zip.directory &&
                 pwrite(fd, tail.data(), tail.size(), (off_t)(zip.directory + hole)) == (ssize_t)tail.size();
  close(fd);
  if (!written) throw std::runtime_error("cannot write " + path);
}
