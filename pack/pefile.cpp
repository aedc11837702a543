// The PE image's headers and its resource directory, and the copy with a
// resource section laid out anew.
#include "pack/pefile.h"

#include <stdlib.h>
#include <string.h>

#include "base/peheaders.h"

// Offsets in the optional header, which PE32 and PE32+ share up to the
// subsystem.
enum {
    optionalInitializedData = 8,
    optionalEntryPoint = 16,
    optionalSectionAlignment = 32,
    optionalFileAlignment = 36,
    optionalSizeOfImage = 56,
    optionalSizeOfHeaders = 60,
    optionalChecksum = 64,
    optionalSubsystem = 68
};

// The most resources read: a launcher of this project holds a handful, and
// a tree that points back into itself ends here.
enum { maxResourceVisits = 256 };

// The addresses a section takes from its own: its size in memory or its
// data in the file, whichever is larger. The next section begins after.
static uint32_t SectionExtent(const PeSection* s) {
    return s->virtualSize > s->rawSize ? s->virtualSize : s->rawSize;
}

// The file offset of the bytes at rva, when size bytes from there lie in
// one section's data in the file (bytes that end where the section's data
// end are inside it, even none there), and that section's index; false
// otherwise. The sections lie in ascending order of their addresses
// without overlapping (ReadSectionTable checks it), so only one section
// can hold any bytes.
static bool RvaToOffset(const PeImage* image, uint32_t rva, uint32_t size, size_t* offset, size_t* section) {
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

// ---- Writing ------------------------------------------------------------

// The order of a directory's entries: names first, in the order of their
// units with a-z as A-Z, then numbers in ascending order.
static int CompareIds(const ResourceId* a, const ResourceId* b) {
    if (a->named != b->named) return a->named ? -1 : 1;
    if (!a->named) return (int)a->number - (int)b->number;
    size_t lengthA = Utf16Length(&a->name), lengthB = Utf16Length(&b->name);
    for (size_t i = 0; i < lengthA && i < lengthB; i++) {
        unsigned unitA = ReadLe16(a->name.units.bytes + 2 * i);
        unsigned unitB = ReadLe16(b->name.units.bytes + 2 * i);
        if (unitA >= 'a' && unitA <= 'z') unitA -= 'a' - 'A';
        if (unitB >= 'a' && unitB <= 'z') unitB -= 'a' - 'A';
        if (unitA != unitB) return (int)unitA - (int)unitB;
    }
    return lengthA < lengthB ? -1 : lengthA > lengthB ? 1 : 0;
}

static int CompareResources(const void* a, const void* b) {
    const Resource* x = *(const Resource* const*)a;
    const Resource* y = *(const Resource* const*)b;
    int order = CompareIds(&x->type, &y->type);
    if (order == 0) order = CompareIds(&x->name, &y->name);
    if (order == 0) order = (int)x->language - (int)y->language;
    return order;
}

static uint32_t IdField(const ResourceId* id, uint32_t nameOffset) {
    return id->named ? 0x80000000u | nameOffset : id->number;
}

static void PutDirectoryHeader(uint8_t* at, unsigned named, unsigned numbered) {
    WriteLe16(at + 12, (uint16_t)named);
    WriteLe16(at + 14, (uint16_t)numbered);
}

// The resources of one type, and of one name within a type, among the
// sorted resources: where they begin, how many groups or resources follow,
// where their directory and their name (when named) are written.
struct TypeGroup {
    size_t firstName, names;
    size_t directory, nameAt;
};
struct NameGroup {
    size_t first, languages;
    size_t directory, nameAt;
};

// Writes a name: its 16-bit length, then its units.
static void PutName(uint8_t* at, const ResourceId* id) {
    WriteLe16(at, (uint16_t)Utf16Length(&id->name));
    if (id->name.units.length != 0) memcpy(at + 2, id->name.units.bytes, id->name.units.length);
}

// The resource section as it is laid out: the resources in the order they
// are written, their groups by type and by name within a type, and where
// the data entries, the resources' data and the section's end lie.
struct ResourceLayout {
    const Resource** sorted;  // each borrows the caller's list
    size_t count;
    ItemList<TypeGroup> types;
    ItemList<NameGroup> names;
    size_t entries, dataStart, total;
};

static void FreeResourceLayout(ResourceLayout* layout) {
    free(layout->sorted);
    FreeItemList(&layout->types);
    FreeItemList(&layout->names);
}

// The resources in the order they are written; false when two of them
// share a type, a name and a language.
static bool SortResources(const ItemList<Resource>* resources, ResourceLayout* layout) {
    size_t count = resources->count;
    layout->count = count;
    layout->sorted = (const Resource**)AllocOrExit(sizeof(Resource*) * count);
    for (size_t i = 0; i < count; i++) layout->sorted[i] = &resources->items[i];
    qsort(layout->sorted, count, sizeof(Resource*), CompareResources);
    for (size_t i = 1; i < count; i++)
        if (CompareResources(&layout->sorted[i - 1], &layout->sorted[i]) == 0)
            return PackFail("two resources of the same type, name and language");
    return true;
}

// The sorted resources' groups: one for each type, and within it one for
// each name, each with the resources (languages) it holds.
static void GroupResources(ResourceLayout* layout) {
    const Resource* const* sorted = layout->sorted;
    for (size_t i = 0; i < layout->count; i++) {
        bool newType = i == 0 || CompareIds(&sorted[i]->type, &sorted[i - 1]->type) != 0;
        bool newName = newType || CompareIds(&sorted[i]->name, &sorted[i - 1]->name) != 0;
        if (newType) {
            TypeGroup* type = AppendNewItem(&layout->types);
            type->firstName = layout->names.count;
        }
        if (newName) {
            NameGroup* name = AppendNewItem(&layout->names);
            name->first = i;
            layout->types.items[layout->types.count - 1].names++;
        }
        layout->names.items[layout->names.count - 1].languages++;
    }
}

// Where everything goes: the root directory, the types' directories, the
// names' directories, the data entries, the types' and the names' texts,
// then each resource's data at a multiple of 8.
static void PlaceResourceParts(ResourceLayout* layout) {
    TypeGroup* types = layout->types.items;  // borrows the layout's groups
    NameGroup* names = layout->names.items;
    size_t at = 16 + 8 * layout->types.count;
    for (size_t t = 0; t < layout->types.count; t++) {
        types[t].directory = at;
        at += 16 + 8 * types[t].names;
    }
    for (size_t n = 0; n < layout->names.count; n++) {
        names[n].directory = at;
        at += 16 + 8 * names[n].languages;
    }
    layout->entries = at;
    at += 16 * layout->count;
    for (size_t t = 0; t < layout->types.count; t++) {
        const ResourceId* id = &layout->sorted[names[types[t].firstName].first]->type;
        if (!id->named) continue;
        types[t].nameAt = at;
        at += 2 + id->name.units.length;
    }
    for (size_t n = 0; n < layout->names.count; n++) {
        const ResourceId* id = &layout->sorted[names[n].first]->name;
        if (!id->named) continue;
        names[n].nameAt = at;
        at += 2 + id->name.units.length;
    }
    layout->dataStart = AlignUp(at, 8);
    size_t total = layout->dataStart;
    for (size_t i = 0; i < layout->count; i++) total = AlignUp(total + layout->sorted[i]->size, 8);
    layout->total = total;
}

// One type's directory of names, each name's directory of languages and
// the names' texts.
static void WriteTypeDirectory(const ResourceLayout* layout, const TypeGroup* type, uint8_t* out) {
    unsigned typeNamed = 0;
    for (size_t k = 0; k < type->names; k++) {
        const NameGroup* name = &layout->names.items[type->firstName + k];
        const ResourceId* nameId = &layout->sorted[name->first]->name;
        typeNamed += nameId->named;
        uint8_t* entry = out + type->directory + 16 + 8 * k;
        WriteLe32(entry, IdField(nameId, (uint32_t)name->nameAt));
        WriteLe32(entry + 4, 0x80000000u | (uint32_t)name->directory);
        if (nameId->named) PutName(out + name->nameAt, nameId);
        PutDirectoryHeader(out + name->directory, 0, (unsigned)name->languages);
        for (size_t l = 0; l < name->languages; l++) {
            size_t index = name->first + l;
            uint8_t* languageEntry = out + name->directory + 16 + 8 * l;
            WriteLe32(languageEntry, layout->sorted[index]->language);
            WriteLe32(languageEntry + 4, (uint32_t)(layout->entries + 16 * index));
        }
    }
    PutDirectoryHeader(out + type->directory, typeNamed, (unsigned)(type->names - typeNamed));
}

// The root directory of types and everything below it but the data.
static void WriteDirectories(const ResourceLayout* layout, uint8_t* out) {
    unsigned rootNamed = 0;
    for (size_t t = 0; t < layout->types.count; t++) {
        const TypeGroup* type = &layout->types.items[t];
        const ResourceId* typeId = &layout->sorted[layout->names.items[type->firstName].first]->type;
        rootNamed += typeId->named;
        WriteLe32(out + 16 + 8 * t, IdField(typeId, (uint32_t)type->nameAt));
        WriteLe32(out + 16 + 8 * t + 4, 0x80000000u | (uint32_t)type->directory);
        if (typeId->named) PutName(out + type->nameAt, typeId);
        WriteTypeDirectory(layout, type, out);
    }
    PutDirectoryHeader(out, rootNamed, (unsigned)(layout->types.count - rootNamed));
}

// Each resource's data entry (the data's address, its size and code page)
// and its data.
static void WriteResourceData(const ResourceLayout* layout, uint32_t sectionAddress, uint8_t* out) {
    size_t data = layout->dataStart;
    for (size_t i = 0; i < layout->count; i++) {
        const Resource* resource = layout->sorted[i];
        uint8_t* entry = out + layout->entries + 16 * i;
        WriteLe32(entry, sectionAddress + (uint32_t)data);
        WriteLe32(entry + 4, resource->size);
        WriteLe32(entry + 8, resource->codePage);
        if (resource->size != 0) memcpy(out + data, resource->data, resource->size);
        data = AlignUp(data + resource->size, 8);
    }
}

// The resource section's bytes for the resources at the address
// sectionAddress: the root directory (types), the types' directories
// (names), the names' directories (languages), the data entries, the
// names, then each resource's data at a multiple of 8, all sorted.
static bool BuildResourceSection(const ItemList<Resource>* resources, uint32_t sectionAddress, ByteBuffer* section) {
    if (resources->count == 0) return PackFail("no resources to write");
    ResourceLayout layout;
    memset(&layout, 0, sizeof layout);
    if (!SortResources(resources, &layout)) {
        FreeResourceLayout(&layout);
        return false;
    }
    GroupResources(&layout);
    PlaceResourceParts(&layout);
    if (layout.total > 0x7FFFFFFFu || sectionAddress > 0xFFFFFFFFu - layout.total) {
        FreeResourceLayout(&layout);
        return PackFail("the resources are too large");
    }
    section->length = 0;
    AppendZeros(section, layout.total);
    WriteDirectories(&layout, section->bytes);
    WriteResourceData(&layout, sectionAddress, section->bytes);
    FreeResourceLayout(&layout);
    return true;
}

// The base relocations' targets all lie below limit; false with packError
// when one does not, or the relocations do not lie in their directory.
static bool RelocationsBelow(const PeImage* image, uint32_t limit) {
    uint32_t address = 0, size = 0;
    PeDirectory(image, directoryRelocations, &address, &size);
    if (address == 0 || size == 0) return true;
    size_t offset = 0;
    if (!RvaToOffset(image, address, size, &offset, NULL)) return PackFail("its base relocations lie outside its sections");
    const uint8_t* blocks = image->bytes + offset;
    for (uint32_t at = 0; at < size;) {
        if (size - at < 8) return PackFail("its base relocations are cut short");
        uint32_t page = ReadLe32(blocks + at), length = ReadLe32(blocks + at + 4);
        if (length < 8 || length > size - at || length % 2 != 0) return PackFail("its base relocations are damaged");
        // A block whose whole page lies below the limit needs no look at
        // its entries.
        bool pageBelow = (uint64_t)page + 0xFFF + 8 <= limit;
        for (uint32_t k = at + 8; !pageBelow && k < at + length; k += 2) {
            unsigned entry = ReadLe16(blocks + k);
            // Type 0 pads a block and patches nothing.
            if (entry >> 12 != 0 && (uint64_t)page + (entry & 0xFFF) + 8 > limit)
                return PackFail("a base relocation patches the resources or what follows them");
        }
        at += length;
    }
    return true;
}

size_t PeChecksumOffset(const PeImage* image) {
    return image->optionalOffset + optionalChecksum;
}

uint32_t PeChecksumAdd(uint32_t sum, const uint8_t* bytes, size_t length, uint64_t at, uint64_t checksumOffset) {
    for (size_t i = 0; i < length; i += 2) {
        if (at + i == checksumOffset || at + i == checksumOffset + 2) continue;
        unsigned word = bytes[i] | (i + 1 < length ? bytes[i + 1] << 8 : 0);
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return sum;
}

uint32_t PeChecksumOf(uint32_t sum, uint64_t fileLength) {
    sum = (sum & 0xFFFF) + (sum >> 16);
    return (uint32_t)(sum + fileLength);
}

uint32_t PeChecksum(const uint8_t* bytes, size_t length, size_t checksumOffset) {
    return PeChecksumOf(PeChecksumAdd(0, bytes, length, 0, checksumOffset), length);
}

// What stays in place must not depend on what moves: the data of the
// sections before the resources lie before the resources' data, and those
// after them after; the headers, the other data directories, the entry
// point and the base relocations' targets lie before the resources; the
// relocations themselves do not lie in them. False with packError saying
// which does not hold.
static bool CheckWhatStays(const PeImage* image) {
    size_t sectionCount = image->sections.count;
    const PeSection* old = image->sections.items;  // borrows the image's section list
    size_t r = image->resourceSection;
    const PeSection* rsrc = &old[r];
    for (size_t i = 0; i < sectionCount; i++) {
        if (old[i].rawSize == 0) continue;
        if (i < r && old[i].rawOffset + old[i].rawSize > rsrc->rawOffset)
            return PackFail("its sections' data are not in the order of its sections");
        if (i > r && old[i].rawOffset < rsrc->rawOffset + rsrc->rawSize)
            return PackFail("its sections' data are not in the order of its sections");
    }
    if (rsrc->rawOffset < image->sizeOfHeaders) return PackFail("its resources overlap its headers");
    for (unsigned d = 0; d < image->directoryCount; d++) {
        uint32_t address = 0, size = 0;
        PeDirectory(image, d, &address, &size);
        if (d == directoryResource || d == directoryRelocations || address == 0) continue;
        if (d == directorySecurity) return PackFail("it is signed");
        if ((uint64_t)address + size > rsrc->virtualAddress)
            return PackFail("its data directory %u lies in or after its resources", d);
    }
    if (image->entryPoint >= rsrc->virtualAddress) return PackFail("its entry point lies after its resources");
    if (!RelocationsBelow(image, rsrc->virtualAddress)) return false;
    uint32_t relocationsAddress = 0, relocationsSize = 0;
    PeDirectory(image, directoryRelocations, &relocationsAddress, &relocationsSize);
    if (relocationsAddress != 0 && relocationsAddress >= rsrc->virtualAddress &&
        relocationsAddress - rsrc->virtualAddress < SectionExtent(rsrc))
        return PackFail("its base relocations lie in its resources");
    return true;
}

// The new layout into laid (one entry for each of the image's sections):
// the resource section holding resourceLength bytes, then each section
// after it at the next aligned address and file offset; *fileEnd and
// *imageSize the copy's length and SizeOfImage. False when the copy would
// be too large.
static bool LayOutSections(const PeImage* image, size_t resourceLength, PeSection* laid, uint64_t* fileEnd,
                           uint64_t* imageSize) {
    size_t sectionCount = image->sections.count;
    size_t r = image->resourceSection;
    memcpy(laid, image->sections.items, sizeof(PeSection) * sectionCount);
    laid[r].virtualSize = (uint32_t)resourceLength;
    laid[r].rawSize = (uint32_t)AlignUp(resourceLength, image->fileAlignment);
    uint64_t end = (uint64_t)laid[r].rawOffset + laid[r].rawSize;
    for (size_t i = r + 1; i < sectionCount; i++) {
        const PeSection* before = &laid[i - 1];
        uint64_t address = AlignUp((uint64_t)before->virtualAddress + SectionExtent(before), image->sectionAlignment);
        if (address > 0xFFFFFFFFu - (uint64_t)laid[i].virtualSize) return PackFail("the image is too large");
        laid[i].virtualAddress = (uint32_t)address;
        if (laid[i].rawSize != 0) {
            laid[i].rawOffset = (uint32_t)end;
            end += laid[i].rawSize;
        }
    }
    const PeSection* last = &laid[sectionCount - 1];
    uint64_t size = AlignUp((uint64_t)last->virtualAddress + SectionExtent(last), image->sectionAlignment);
    if (end > 0x7FFFFFFFu || size > 0xFFFFFFFFu) return PackFail("the image is too large");
    *fileEnd = end;
    *imageSize = size;
    return true;
}

// The copy's bytes, fileEnd of them: what lies before the resources as it
// is, the new resource section, then the moved sections' data.
static void CopySectionData(const PeImage* image, const ByteBuffer* section, const PeSection* laid, size_t fileEnd,
                            ByteBuffer* out) {
    const PeSection* old = image->sections.items;  // borrows the image's section list
    size_t r = image->resourceSection;
    out->length = 0;
    AppendZeros(out, fileEnd);
    uint8_t* bytes = out->bytes;  // borrows out's bytes, which no longer grow
    memcpy(bytes, image->bytes, old[r].rawOffset);
    memcpy(bytes + old[r].rawOffset, section->bytes, section->length);
    for (size_t i = r + 1; i < image->sections.count; i++)
        if (old[i].rawSize != 0) memcpy(bytes + laid[i].rawOffset, image->bytes + old[i].rawOffset, old[i].rawSize);
}

// The copy's headers to match the layout: the section table from the
// resource section on, SizeOfImage, SizeOfInitializedData, and the
// resource and base relocation directories.
static void UpdateHeaders(const PeImage* image, const PeSection* laid, size_t resourceLength, uint64_t imageSize,
                          uint8_t* bytes) {
    const PeSection* old = image->sections.items;  // borrows the image's section list
    size_t r = image->resourceSection;
    for (size_t i = r; i < image->sections.count; i++) {
        uint8_t* header = bytes + image->sectionTableOffset + peSectionHeaderLength * i;
        WriteLe32(header + 8, laid[i].virtualSize);
        WriteLe32(header + 12, laid[i].virtualAddress);
        WriteLe32(header + 16, laid[i].rawSize);
        WriteLe32(header + 20, laid[i].rawOffset);
    }
    uint8_t* optional = bytes + image->optionalOffset;
    WriteLe32(optional + optionalSizeOfImage, (uint32_t)imageSize);
    uint32_t initialized = ReadLe32(optional + optionalInitializedData);
    WriteLe32(optional + optionalInitializedData, initialized - old[r].rawSize + laid[r].rawSize);
    uint8_t* directories = bytes + image->directoriesOffset;
    WriteLe32(directories + 8 * directoryResource, laid[r].virtualAddress);
    WriteLe32(directories + 8 * directoryResource + 4, (uint32_t)resourceLength);
    uint32_t relocationsAddress = 0, relocationsSize = 0;
    PeDirectory(image, directoryRelocations, &relocationsAddress, &relocationsSize);
    for (size_t i = r + 1; i < image->sections.count; i++) {
        if (relocationsAddress >= old[i].virtualAddress &&
            relocationsAddress - old[i].virtualAddress < SectionExtent(&old[i]))
            WriteLe32(directories + 8 * directoryRelocations,
                      relocationsAddress - old[i].virtualAddress + laid[i].virtualAddress);
    }
}

bool WritePeImage(const PeImage* image, const ItemList<Resource>* resources, ByteBuffer* out) {
    if (!CheckWhatStays(image)) return false;
    const PeSection* rsrc = &image->sections.items[image->resourceSection];
    ByteBuffer section = {NULL, 0, 0};
    if (!BuildResourceSection(resources, rsrc->virtualAddress, &section)) return false;
    PeSection* laid = (PeSection*)AllocOrExit(sizeof(PeSection) * image->sections.count);
    uint64_t fileEnd = 0, imageSize = 0;
    bool written = LayOutSections(image, section.length, laid, &fileEnd, &imageSize);
    if (written) {
        CopySectionData(image, &section, laid, (size_t)fileEnd, out);
        UpdateHeaders(image, laid, section.length, imageSize, out->bytes);
    }
    free(laid);
    FreeByteBuffer(&section);
    return written;
}
