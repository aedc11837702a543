// A tiny ZIP writer for the tests of the jar reader: archives made in
// memory, deflated with zlib, with the offsets of every record so that a
// test can damage exactly the field it means to.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct ZipEntry {
  std::string name;
  std::string data;             // the entry's bytes before compression
  uint16_t method = 8;          // 0 stored, 8 deflated; any other is written with the data as is
  bool descriptor = false;      // CRC and sizes in a data descriptor after the data, zeros in the local header
  uint16_t flags = 0;           // further flag bits (1: encrypted)
  int level = 6;                // zlib's compression level for method 8 (0: stored blocks)
  int windowBits = 15;          // zlib's window (9 to 15) and memory (1 to 9) for method 8
  int memLevel = 8;
  std::string localExtra;       // the extra fields of the local header and of the central one
  std::string centralExtra;
  std::string comment;          // the entry's comment in the central directory
};

struct ZipOptions {
  std::string prefix;               // bytes before the archive (an executable)
  bool offsetsCountPrefix = false;  // offsets from the start of the prefix, as zip -A writes them
  std::string comment;              // the end record's comment
  // A ZIP64 end record and its locator before the end record, whose entry
  // count, directory size and offset then stand at their all-ones marks.
  bool zip64 = false;
};

// The archive and where its records are, as offsets into bytes (the
// prefix included).
struct ZipLayout {
  std::string bytes;
  std::vector<size_t> local;    // each entry's local header
  std::vector<size_t> data;     // each entry's data
  std::vector<size_t> central;  // each entry's central header
  size_t directory = 0;         // the central directory's start
  size_t zip64End = 0;          // the ZIP64 end record and its locator, when written
  size_t zip64Locator = 0;
  size_t end = 0;               // the end record
};

ZipLayout BuildZip(const std::vector<ZipEntry>& entries, const ZipOptions& options = ZipOptions());

// Writes zip to path with a hole of hole bytes in the file before its
// central directory, which the end record's directory offset then counts
// (zip's offsets count from base within its bytes, and it has no ZIP64 end
// record unless hole is 0): a file of gigabytes that takes the disk space
// of the archive. Throws when the file cannot be written.
void WriteZipWithHole(const std::string& path, const ZipLayout& zip, size_t base, uint64_t hole);

// Raw deflate data (no zlib header) of data, as a ZIP entry holds it.
std::string Deflate(const std::string& data, int level = 6, int windowBits = 15, int memLevel = 8);

// zlib's CRC-32 of data.
uint32_t Crc32(const std::string& data);

// Little-endian fields written into (or read from) bytes at offset.
void Put16(std::string& bytes, size_t offset, uint16_t value);
void Put32(std::string& bytes, size_t offset, uint32_t value);
void Put64(std::string& bytes, size_t offset, uint64_t value);
uint16_t Get16(const std::string& bytes, size_t offset);
uint32_t Get32(const std::string& bytes, size_t offset);
uint64_t Get64(const std::string& bytes, size_t offset);

// Offsets of the fields within each record.
namespace zipfield {
// Local header.
enum : size_t { localFlags = 6, localMethod = 8, localCrc = 14, localCompressed = 18, localSize = 22,
                localNameLength = 26, localExtraLength = 28, localName = 30 };
// Central header.
enum : size_t { centralFlags = 8, centralMethod = 10, centralCrc = 16, centralCompressed = 20,
                centralSize = 24, centralNameLength = 28, centralExtraLength = 30, centralCommentLength = 32,
                centralDisk = 34, centralLocalOffset = 42, centralName = 46 };
// End record.
enum : size_t { endDisk = 4, endDirectoryDisk = 6, endDiskEntries = 8, endEntries = 10, endDirectorySize = 12,
                endDirectoryOffset = 16, endCommentLength = 20 };
// ZIP64 end record (its 64-bit numbers) and locator.
enum : size_t { zip64RecordLength = 4, zip64Disk = 16, zip64DirectoryDisk = 20, zip64DiskEntries = 24,
                zip64Entries = 32, zip64DirectorySize = 40, zip64DirectoryOffset = 48 };
enum : size_t { locatorDisk = 4, locatorRecordOffset = 8, locatorDisks = 16 };
}  // namespace zipfield
