// Reading a Windows executable (a PE32 or PE32+ image) with its resources,
// and writing a copy of it whose resource section holds another list of
// resources. Pure over bytes.
#ifndef PEFILE_H
#define PEFILE_H

#include <stddef.h>
#include <stdint.h>

#include "base/bytes.h"
#include "base/memory.h"
#include "base/peheaders.h"
#include "pack/packcore.h"

// Resource types by number.
enum {
    resourceIcon = 3,
    resourceData = 10,  // RT_RCDATA
    resourceIconGroup = 14,
    resourceVersion = 16,
    resourceManifest = 24
};

// A resource's type or name: a number, or a name in UTF-16.
struct ResourceId {
    bool named;
    uint16_t number;
    Utf16Text name;
};

struct Resource {
    ResourceId type, name;
    uint16_t language;
    uint32_t codePage;
    const uint8_t* data;  // borrows the image's bytes, or bytes the caller keeps for the whole run
    uint32_t size;
};

// What the writer needs of an image, and its resources.
struct PeImage {
    const uint8_t* bytes;  // borrows the caller's bytes of the file
    size_t length;
    bool plus;             // PE32+ (64-bit), else PE32
    uint16_t machine, subsystem;
    size_t peOffset, optionalOffset, sectionTableOffset, directoriesOffset;
    uint32_t sectionAlignment, fileAlignment, sizeOfHeaders, checksum, entryPoint, directoryCount;
    ItemList<PeSection> sections;  // in the section table's order
    size_t resourceSection;        // the index of the section that holds the resources
    ItemList<Resource> resources;  // in the resource directory's order
};

// Data directories by index.
enum { directoryResource = 2, directorySecurity = 4, directoryRelocations = 5 };

// Reads the image of length bytes into image: the headers (an MZ header
// naming a PE header, a PE32 or PE32+ optional header with at least 6
// data directories, a section table inside the headers, each section's
// data inside the file, no COFF symbol table) and every resource of its
// resource directory (three levels: type, name, language), each inside a
// section's data. Returns false with packError saying why when the bytes
// are not such an image.
bool ReadPeImage(const uint8_t* bytes, size_t length, PeImage* image);

// Frees what ReadPeImage made for image (its lists and the resources'
// names); the image's bytes stay the caller's.
void FreePeImage(PeImage* image);

// The data directory index of image: its address and size.
void PeDirectory(const PeImage* image, unsigned index, uint32_t* address, uint32_t* size);

// The resources with this type and (when name is not NULL) this numbered
// or named id; NULL name matches any.
bool ResourceIs(const Resource* resource, uint16_t type, const ResourceId* name);

// Writes into out a copy of image whose resource section holds resources,
// laid out anew at the section's address: the sections
// after it (the base relocations) moved up to follow it, the section
// table, SizeOfImage, SizeOfInitializedData and the resource and base
// relocation directories set to match; nothing after the last section's
// data. The image's other data directories, its entry point and the
// targets of its base relocations must lie before the resource section,
// and the sections' data must lie in the order of the section table;
// false with packError saying why when they do not.
bool WritePeImage(const PeImage* image, const ItemList<Resource>* resources, ByteBuffer* out);

// The offset of the optional header's CheckSum field in a PE file.
size_t PeChecksumOffset(const PeImage* image);

// The PE checksum of the file's bytes, its CheckSum field (at
// checksumOffset) counted as 0.
uint32_t PeChecksum(const uint8_t* bytes, size_t length, size_t checksumOffset);

// The PE checksum over a file given in parts, in order: each part adds its
// bytes (from the file's offset at) to sum, the running sum, and every part
// but the last has an even length; PeChecksumOf then gives the checksum of
// the file of fileLength bytes.
uint32_t PeChecksumAdd(uint32_t sum, const uint8_t* bytes, size_t length, uint64_t at, uint64_t checksumOffset);
uint32_t PeChecksumOf(uint32_t sum, uint64_t fileLength);

#endif
