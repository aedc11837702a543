// Finding a zip archive's central directory from the archive's end.
#include "jar/zipend.h"

#include <stdlib.h>
#include <string.h>

#include "base/memory.h"

// The records at an archive's end, in their order: the ZIP64 end record,
// its locator, the end record and its comment.
enum {
    endRecordSize = 22,
    maxEndCommentLength = 65535,
    zip64LocatorSize = 20,
    zip64RecordSize = 56,
    // The ZIP64 end record's own size field counts the bytes after it.
    zip64RecordCounted = zip64RecordSize - 12,
};
static const uint32_t endRecordMark = 0x06054b50;
static const uint32_t zip64LocatorMark = 0x07064b50;
static const uint32_t zip64RecordMark = 0x06064b50;

// The offset of the last end record whose comment ends the tail, or false.
static bool FindEndRecord(const uint8_t* tail, size_t tailLength, size_t* at) {
    for (size_t i = tailLength - endRecordSize + 1; i-- > 0;) {
        if (ReadLe32(tail + i) == endRecordMark && ReadLe16(tail + i + 20) == tailLength - i - endRecordSize) {
            *at = i;
            return true;
        }
    }
    return false;
}

// Reads the ZIP64 end record that ends just before the locator at
// locatorOffset: the central directory's size, offset and entry count.
static bool ReadZip64Record(const ByteSource* source, uint64_t locatorOffset, const uint8_t* locator,
                            ZipEnd* end, uint64_t* directorySize, uint64_t* directoryOffset) {
    // The record on disk 0, of one disk in all (some writers count none).
    if (ReadLe32(locator + 4) != 0 || ReadLe32(locator + 16) > 1) end->oneDisk = false;
    if (locatorOffset < zip64RecordSize) return false;
    uint64_t recordOffset = locatorOffset - zip64RecordSize;
    uint8_t record[zip64RecordSize];
    if (!ReadSourceExactly(source, recordOffset, record, sizeof record)) return false;
    if (ReadLe32(record) != zip64RecordMark || ReadLe64(record + 4) != zip64RecordCounted) return false;
    uint32_t disk = ReadLe32(record + 16), directoryDisk = ReadLe32(record + 20);
    uint64_t diskEntries = ReadLe64(record + 24), entries = ReadLe64(record + 32);
    if (disk != 0 || directoryDisk != 0 || diskEntries != entries) end->oneDisk = false;
    end->directoryEnd = recordOffset;
    end->entryCount = entries;
    *directorySize = ReadLe64(record + 40);
    *directoryOffset = ReadLe64(record + 48);
    return true;
}

bool FindZipEnd(const ByteSource* source, ZipEnd* end) {
    uint64_t size = source->size;
    if (size < endRecordSize) return false;
    size_t tailLength = size < endRecordSize + maxEndCommentLength ? (size_t)size
                                                                    : endRecordSize + maxEndCommentLength;
    uint64_t tailStart = size - tailLength;
    uint8_t* tail = (uint8_t*)AllocOrExit(tailLength);
    size_t at = 0;
    bool found = ReadSourceExactly(source, tailStart, tail, tailLength) && FindEndRecord(tail, tailLength, &at);
    uint8_t record[endRecordSize];
    if (found) memcpy(record, tail + at, sizeof record);
    free(tail);
    if (!found) return false;
    end->record = tailStart + at;
    uint16_t disk = ReadLe16(record + 4), directoryDisk = ReadLe16(record + 6);
    uint16_t diskEntries = ReadLe16(record + 8), entries = ReadLe16(record + 10);
    uint64_t directorySize = ReadLe32(record + 12), directoryOffset = ReadLe32(record + 16);
    uint8_t locator[zip64LocatorSize];
    end->zip64 = false;
    end->oneDisk = true;
    if (end->record >= zip64LocatorSize) {
        if (!ReadSourceExactly(source, end->record - zip64LocatorSize, locator, sizeof locator)) return false;
        end->zip64 = ReadLe32(locator) == zip64LocatorMark;
    }
    if (end->zip64) {
        // The end record's numbers stand at their marks or hold what fits
        // in them: the ZIP64 record's are the ones that count. Its disks
        // are the first, or stand at their marks, in an archive of one disk.
        if ((disk != 0 && disk != 0xFFFF) || (directoryDisk != 0 && directoryDisk != 0xFFFF)) end->oneDisk = false;
        if (!ReadZip64Record(source, end->record - zip64LocatorSize, locator, end, &directorySize,
                             &directoryOffset))
            return false;
    } else {
        // Marks without a ZIP64 record.
        if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) return false;
        if (disk != 0 || directoryDisk != 0 || diskEntries != entries) end->oneDisk = false;
        end->directoryEnd = end->record;
        end->entryCount = entries;
    }
    if (directorySize > end->directoryEnd || directoryOffset > end->directoryEnd - directorySize) return false;
    end->directoryStart = end->directoryEnd - directorySize;
    end->archiveStart = end->directoryStart - directoryOffset;
    return true;
}
