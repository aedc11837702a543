// Where a zip archive's central directory is: the end of central directory
// record, found from the end of the bytes, and for an archive of more
// entries or bytes than its fields hold the ZIP64 end record its locator
// leads to. One finder serves the launcher's jar reader and the pack
// command's zip check.
#ifndef ZIPEND_H
#define ZIPEND_H

#include <stdint.h>

#include "base/bytes.h"

// The central directory as the archive's end records describe it.
struct ZipEnd {
    uint64_t record;          // the end record, within the source
    uint64_t directoryStart;  // the central directory, within the source, up to
    uint64_t directoryEnd;    // the ZIP64 end record, or the end record without one
    uint64_t archiveStart;    // the archive's offset 0 within the source
    uint64_t entryCount;
    bool zip64;               // the numbers are the ZIP64 end record's
    // Every record is on disk 0 of one disk, and the entries on it are all
    // the entries; false for a part of an archive split over disks (and
    // for records that say so by mistake).
    bool oneDisk;
};

// Finds the last end record of source whose comment (of up to 65535
// bytes) ends the source, and the central directory it describes, which
// ends where the end records begin. The archive begins at the directory's
// position less its recorded offset, so an archive appended to other bytes
// (an executable) is found as it is alone, and so is one whose offsets
// already count those bytes.
//
// A ZIP64 end of central directory locator just before the end record
// leads to the ZIP64 end record just before it (one without extensible
// data), whose 64-bit entry count, directory size and directory offset
// then count in place of the end record's.
//
// Returns false, with *end undefined, when no end record ends the source,
// when a field of the end record stands at its all-ones ZIP64 mark with no
// locator before the record, when the locator leads to no ZIP64 end
// record, when the directory does not fit before the end records, or when
// the source reads short. Disks are left to the caller (end->oneDisk).
bool FindZipEnd(const ByteSource* source, ZipEnd* end);

#endif
