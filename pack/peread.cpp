// Reading a PE image: its headers, its section table and its resource
// directory.
#include "pack/pefile.h"

#include <stdlib.h>
#include <string.h>

#include "base/peheaders.h"
#include "pack/pefileparts.h"

// The most resources read: a launcher of this project holds a handful, and
// a tree that points back into itself ends here.
enum { maxResourceVisits = 256 };

uint32_t SectionExtent(const PeSection* s) {
    return s->virtualSize > s->rawSize ? s->virtualSize : s->rawSize;
}

bool RvaToOffset(const PeImage* image, uint32_t rva, uint32_t size, size_t* offset, size_t* section) {
    size_t index = 0;
    uint64_t at = 0, available = 0;
    if (!FindPeSection(image->sections.items, image->sections.count, rva, size, peReachStored, &index, &at,
                       &available))
        return false;
    *offset = (size_t)at;
    if (section != NULL) *section = index;
    return true;
}

void PeDirectory(const PeImage* image, unsigned index, uint32_t* address, uint32_t* size) {
    const uint8_t* entry = image->bytes + image->directoriesOffset + 8 * index;
    *address = ReadLe32(entry);
    *size = ReadLe32(entry + 4);
}

static bool IsPowerOfTwo(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

// The walk over the headers (base/peheaders.h) up to the data directories,
// with the pack's own demands on what it found, in the order the messages
// are checked: a PE header means the signature and the whole file header,
// the whole optional header must lie in the file before its kind counts,
// and 6 to 16 data directories must lie inside it.
static bool ReadHeaderWalk(const uint8_t* bytes, size_t length, PeImage* image, PeHeaders* headers) {
    MemoryBytes memory = {bytes, length};
    ByteSource source = MemoryByteSource(&memory);
    ReadPeHeaders(&source, headers);
    if (headers->step == peNoMzHeader) return PackFail("it has no MZ header");
    if (headers->step < peFileHeaderRead) return PackFail("it has no PE header");
    image->peOffset = (size_t)headers->peOffset;
    image->machine = headers->machine;
    image->optionalOffset = (size_t)headers->optionalOffset;
    if (headers->symbolTable != 0) return PackFail("it has a COFF symbol table");
    if (headers->optionalSize < 2 || length - image->optionalOffset < headers->optionalSize)
        return PackFail("its optional header is cut short");
    // The whole optional header is in the bytes: the walk read its magic.
    if (headers->step == peUnknownOptional) return PackFail("its optional header is of an unknown kind");
    image->plus = headers->plus;
    if (headers->step == peDirectoryCountCut) return PackFail("its optional header is cut short");
    image->directoryCount = headers->directoryCount;
    if (headers->step == peDirectoriesCut || image->directoryCount < 6 || image->directoryCount > 16)
        return PackFail("its data directories are missing or cut short");
    image->directoriesOffset = (size_t)headers->directoriesOffset;
    return true;
}

// The optional header's fields the writer needs, which lie before its data
// directories, and its alignments.
static bool ReadOptionalFields(const uint8_t* bytes, PeImage* image) {
    const uint8_t* optional = bytes + image->optionalOffset;
    image->entryPoint = ReadLe32(optional + optionalEntryPoint);
    image->sectionAlignment = ReadLe32(optional + optionalSectionAlignment);
    image->fileAlignment = ReadLe32(optional + optionalFileAlignment);
    image->sizeOfHeaders = ReadLe32(optional + optionalSizeOfHeaders);
    image->checksum = ReadLe32(optional + optionalChecksum);
    image->subsystem = ReadLe16(optional + optionalSubsystem);
    // The file alignment is at most 64 KB, as the format has it; the
    // resource section is padded to it.
    if (!IsPowerOfTwo(image->sectionAlignment) || !IsPowerOfTwo(image->fileAlignment) ||
        image->fileAlignment > image->sectionAlignment || image->fileAlignment > 0x10000)
        return PackFail("its alignments are not powers of two up to the format's");
    return true;
}

// The section table, right after the optional header and inside the
// headers: each section's data inside the file, the sections in ascending
// order of their addresses without overlapping.
static bool ReadSectionTable(const uint8_t* bytes, size_t length, const PeHeaders* headers, PeImage* image) {
    unsigned sectionCount = headers->sectionCount;
    image->sectionTableOffset = image->optionalOffset + headers->optionalSize;
    if (sectionCount == 0 || sectionCount > 96) return PackFail("it has %u sections", sectionCount);
    if (image->sizeOfHeaders > length ||
        image->sectionTableOffset + peSectionHeaderLength * (size_t)sectionCount > image->sizeOfHeaders)
        return PackFail("its section table lies outside its headers");
    uint32_t nextAddress = 0;
    for (unsigned i = 0; i < sectionCount; i++) {
        PeSection section;
        ReadPeSection(bytes + image->sectionTableOffset + peSectionHeaderLength * i, &section);
        if (section.rawSize != 0 &&
            (section.rawOffset > length || section.rawSize > length - section.rawOffset))
            return PackFail("section %u lies outside the file", i + 1);
        if (section.virtualAddress < nextAddress) return PackFail("section %u is out of order", i + 1);
        uint32_t extent = SectionExtent(&section);
        if (section.virtualAddress > 0xFFFFFFFFu - extent) return PackFail("section %u is too large", i + 1);
        nextAddress = section.virtualAddress + extent;
        *AppendNewItem(&image->sections) = section;
    }
    return true;
}

static bool ReadHeaders(const uint8_t* bytes, size_t length, PeImage* image) {
    PeHeaders headers;
    return ReadHeaderWalk(bytes, length, image, &headers) && ReadOptionalFields(bytes, image) &&
           ReadSectionTable(bytes, length, &headers, image);
}

// The id of a directory entry: a number, or a name at the offset the entry
// gives (a 16-bit length, then the units) inside the resource data.
static bool ReadResourceId(const uint8_t* tree, uint32_t treeSize, uint32_t field, ResourceId* id) {
    memset(id, 0, sizeof *id);
    if ((field & 0x80000000u) == 0) {
        if (field > 0xFFFF) return PackFail("a resource's number is out of range");
        id->number = (uint16_t)field;
        return true;
    }
    uint32_t at = field & 0x7FFFFFFFu;
    if (at > treeSize || treeSize - at < 2) return PackFail("a resource's name lies outside its directory");
    uint32_t units = ReadLe16(tree + at);
    if ((treeSize - at - 2) / 2 < units) return PackFail("a resource's name lies outside its directory");
    id->named = true;
    AppendBytes(&id->name.units, tree + at + 2, 2 * (size_t)units);
    return true;
}

// The entries of the directory at offset: their count, and where they
// begin; false when the directory lies outside the tree.
static bool ReadDirectory(const uint8_t* tree, uint32_t treeSize, uint32_t offset, unsigned* count,
                          const uint8_t** entries) {
    if (offset > treeSize || treeSize - offset < 16) return PackFail("a resource directory lies outside its data");
    *count = (unsigned)ReadLe16(tree + offset + 12) + ReadLe16(tree + offset + 14);
    if ((treeSize - offset - 16) / 8 < *count) return PackFail("a resource directory lies outside its data");
    *entries = tree + offset + 16;
    return true;
}

static void FreeResourceNames(Resource* resource) {
    FreeByteBuffer(&resource->type.name.units);
    FreeByteBuffer(&resource->name.name.units);
}

static bool ReadResources(PeImage* image) {
    uint32_t address = 0, size = 0;
    PeDirectory(image, directoryResource, &address, &size);
    if (address == 0 || size < 16) return PackFail("it has no resources");
    size_t treeOffset = 0;
    if (!RvaToOffset(image, address, size, &treeOffset, &image->resourceSection))
        return PackFail("its resources lie outside its sections");
    const uint8_t* tree = image->bytes + treeOffset;  // borrows the image's bytes
    unsigned visits = 0;
    unsigned typeCount = 0;
    const uint8_t* types = NULL;
    if (!ReadDirectory(tree, size, 0, &typeCount, &types)) return false;
    for (unsigned t = 0; t < typeCount; t++) {
        const uint8_t* typeEntry = types + 8 * t;
        unsigned nameCount = 0;
        const uint8_t* names = NULL;
        if ((ReadLe32(typeEntry + 4) & 0x80000000u) == 0) return PackFail("a resource type is not a directory");
        if (!ReadDirectory(tree, size, ReadLe32(typeEntry + 4) & 0x7FFFFFFFu, &nameCount, &names)) return false;
        for (unsigned n = 0; n < nameCount; n++) {
            const uint8_t* nameEntry = names + 8 * n;
            unsigned languageCount = 0;
            const uint8_t* languages = NULL;
            if ((ReadLe32(nameEntry + 4) & 0x80000000u) == 0) return PackFail("a resource name is not a directory");
            if (!ReadDirectory(tree, size, ReadLe32(nameEntry + 4) & 0x7FFFFFFFu, &languageCount, &languages))
                return false;
            for (unsigned l = 0; l < languageCount; l++) {
                if (++visits > maxResourceVisits) return PackFail("its resource directory is too large");
                const uint8_t* languageEntry = languages + 8 * l;
                uint32_t dataAt = ReadLe32(languageEntry + 4);
                if ((dataAt & 0x80000000u) != 0 || dataAt > size || size - dataAt < 16)
                    return PackFail("a resource's entry lies outside its directory");
                // The resource's names are its own until it is in the list, where
                // FreePeImage finds them; each failure before that frees them.
                Resource resource;
                memset(&resource, 0, sizeof resource);
                bool read = ReadResourceId(tree, size, ReadLe32(typeEntry), &resource.type) &&
                            ReadResourceId(tree, size, ReadLe32(nameEntry), &resource.name);
                uint32_t language = ReadLe32(languageEntry);
                const uint8_t* data = tree + dataAt;  // the data entry, in the image's bytes
                size_t offset = 0;
                if (read && language > 0xFFFF) read = PackFail("a resource's language is out of range");
                if (read && !RvaToOffset(image, ReadLe32(data), ReadLe32(data + 4), &offset, NULL))
                    read = PackFail("a resource's data lies outside the sections");
                if (!read) {
                    FreeResourceNames(&resource);
                    return false;
                }
                resource.language = (uint16_t)language;
                resource.size = ReadLe32(data + 4);
                resource.codePage = ReadLe32(data + 8);
                resource.data = image->bytes + offset;
                *AppendNewItem(&image->resources) = resource;
            }
        }
    }
    return true;
}

bool ReadPeImage(const uint8_t* bytes, size_t length, PeImage* image) {
    memset(image, 0, sizeof *image);
    image->bytes = bytes;
    image->length = length;
    return ReadHeaders(bytes, length, image) && ReadResources(image);
}

void FreePeImage(PeImage* image) {
    for (size_t i = 0; i < image->resources.count; i++) FreeResourceNames(&image->resources.items[i]);
    FreeItemList(&image->resources);
    FreeItemList(&image->sections);
}

static bool SameId(const ResourceId* a, const ResourceId* b) {
    if (a->named != b->named) return false;
    if (!a->named) return a->number == b->number;
    // A name of no units may have no bytes at all.
    return a->name.units.length == b->name.units.length &&
           (a->name.units.length == 0 || memcmp(a->name.units.bytes, b->name.units.bytes, a->name.units.length) == 0);
}

bool ResourceIs(const Resource* resource, uint16_t type, const ResourceId* name) {
    if (resource->type.named || resource->type.number != type) return false;
    return name == NULL || SameId(&resource->name, name);
}
