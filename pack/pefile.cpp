// The PE image's headers and its resource directory, and the copy with a
// resource section laid out anew.
#include "pack/pefile.h"

#include <stdlib.h>
#include <string.h>

// Offsets in the file header and in the optional header, which PE32 and
// PE32+ share up to the subsystem.
enum {
    fileNumberOfSections = 2,
    fileSymbolTable = 8,
    fileOptionalSize = 16,
    optionalInitializedData = 8,
    optionalEntryPoint = 16,
    optionalSectionAlignment = 32,
    optionalFileAlignment = 36,
    optionalSizeOfImage = 56,
    optionalSizeOfHeaders = 60,
    optionalChecksum = 64,
    optionalSubsystem = 68,
    sectionHeaderLength = 40
};

// The most resources read: a launcher of this project holds a handful, and
// a tree that points back into itself ends here.
enum { maxResourceVisits = 256 };

// The addresses a section takes from its own: its size in memory or its
// data in the file, whichever is larger. The next section begins after.
static uint32_t SectionExtent(const PeSection* s) {
    return s->virtualSize > s->rawSize ? s->virtualSize : s->rawSize;
}

// Bytes that end where the section's data ends are inside it, even none
// there; a section without data in the file holds none.
static bool SectionHolds(const PeSection* s, uint32_t rva, uint32_t size) {
    return s->rawSize != 0 && rva >= s->virtualAddress && (uint64_t)(rva - s->virtualAddress) + size <= s->rawSize;
}

// The file offset of the bytes at rva, when size bytes from there lie in
// one section's data; false otherwise. The sections lie in ascending order
// of their addresses without overlapping (ReadHeaders checks it), so only
// the last one that begins at or below rva can hold them; no bytes at the
// end of a section's data may also lie where the next section begins.
static bool RvaToOffset(const PeImage* image, uint32_t rva, uint32_t size, size_t* offset) {
    const PeSection* sections = (const PeSection*)image->sections.text;  // borrows the image's list
    size_t low = 0, high = ItemCount(&image->sections, sizeof(PeSection));
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (sections[middle].virtualAddress <= rva)
            low = middle + 1;
        else
            high = middle;
    }
    for (size_t k = low; k > 0; k--) {
        const PeSection* s = &sections[k - 1];
        if (SectionHolds(s, rva, size)) {
            *offset = s->rawOffset + (rva - s->virtualAddress);
            return true;
        }
        if (size != 0 || s->virtualAddress != rva) return false;
    }
    return false;
}

void PeDirectory(const PeImage* image, unsigned index, uint32_t* address, uint32_t* size) {
    const uint8_t* entry = image->bytes + image->directoriesOffset + 8 * index;
    *address = Get32(entry);
    *size = Get32(entry + 4);
}

static bool IsPowerOfTwo(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

static bool ReadHeaders(const uint8_t* bytes, size_t length, PeImage* image) {
    if (length < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return PackFail("it has no MZ header");
    uint32_t pe = Get32(bytes + 0x3c);
    if (pe > length || length - pe < 4 + 20 || memcmp(bytes + pe, "PE\0\0", 4) != 0)
        return PackFail("it has no PE header");
    const uint8_t* file = bytes + pe + 4;
    image->peOffset = pe;
    image->machine = Get16(file);
    unsigned sectionCount = Get16(file + fileNumberOfSections);
    unsigned optionalSize = Get16(file + fileOptionalSize);
    image->optionalOffset = pe + 4 + 20;
    if (Get32(file + fileSymbolTable) != 0) return PackFail("it has a COFF symbol table");
    if (optionalSize < 2 || length - image->optionalOffset < optionalSize)
        return PackFail("its optional header is cut short");
    const uint8_t* optional = bytes + image->optionalOffset;
    unsigned magic = Get16(optional);
    if (magic != 0x10b && magic != 0x20b) return PackFail("its optional header is of an unknown kind");
    image->plus = magic == 0x20b;
    size_t countAt = image->plus ? 108 : 92;
    if (optionalSize < countAt + 4) return PackFail("its optional header is cut short");
    image->directoryCount = Get32(optional + countAt);
    if (image->directoryCount < 6 || image->directoryCount > 16 ||
        optionalSize < countAt + 4 + 8 * (size_t)image->directoryCount)
        return PackFail("its data directories are missing or cut short");
    image->directoriesOffset = image->optionalOffset + countAt + 4;
    image->entryPoint = Get32(optional + optionalEntryPoint);
    image->sectionAlignment = Get32(optional + optionalSectionAlignment);
    image->fileAlignment = Get32(optional + optionalFileAlignment);
    image->sizeOfHeaders = Get32(optional + optionalSizeOfHeaders);
    image->checksum = Get32(optional + optionalChecksum);
    image->subsystem = Get16(optional + optionalSubsystem);
    // The file alignment is at most 64 KB, as the format has it; the
    // resource section is padded to it.
    if (!IsPowerOfTwo(image->sectionAlignment) || !IsPowerOfTwo(image->fileAlignment) ||
        image->fileAlignment > image->sectionAlignment || image->fileAlignment > 0x10000)
        return PackFail("its alignments are not powers of two up to the format's");
    image->sectionTableOffset = image->optionalOffset + optionalSize;
    if (sectionCount == 0 || sectionCount > 96) return PackFail("it has %u sections", sectionCount);
    if (image->sizeOfHeaders > length ||
        image->sectionTableOffset + sectionHeaderLength * (size_t)sectionCount > image->sizeOfHeaders)
        return PackFail("its section table lies outside its headers");
    uint32_t nextAddress = 0;
    AppendZeros(&image->sections, sizeof(PeSection) * sectionCount);
    PeSection* sections = (PeSection*)image->sections.text;  // borrows the list's bytes, which no longer grow
    for (unsigned i = 0; i < sectionCount; i++) {
        const uint8_t* header = bytes + image->sectionTableOffset + sectionHeaderLength * i;
        PeSection section;
        memcpy(section.name, header, 8);
        section.virtualSize = Get32(header + 8);
        section.virtualAddress = Get32(header + 12);
        section.rawSize = Get32(header + 16);
        section.rawOffset = Get32(header + 20);
        if (section.rawSize != 0 &&
            (section.rawOffset > length || section.rawSize > length - section.rawOffset))
            return PackFail("section %u lies outside the file", i + 1);
        if (section.virtualAddress < nextAddress) return PackFail("section %u is out of order", i + 1);
        uint32_t extent = SectionExtent(&section);
        if (section.virtualAddress > 0xFFFFFFFFu - extent) return PackFail("section %u is too large", i + 1);
        nextAddress = section.virtualAddress + extent;
        sections[i] = section;
    }
    return true;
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
    uint32_t units = Get16(tree + at);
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
    *count = (unsigned)Get16(tree + offset + 12) + Get16(tree + offset + 14);
    if ((treeSize - offset - 16) / 8 < *count) return PackFail("a resource directory lies outside its data");
    *entries = tree + offset + 16;
    return true;
}

static void FreeResourceNames(Resource* resource) {
    free(resource->type.name.units.text);
    free(resource->name.name.units.text);
}

static bool ReadResources(PeImage* image) {
    uint32_t address = 0, size = 0;
    PeDirectory(image, directoryResource, &address, &size);
    if (address == 0 || size < 16) return PackFail("it has no resources");
    size_t treeOffset = 0;
    if (!RvaToOffset(image, address, size, &treeOffset)) return PackFail("its resources lie outside its sections");
    const PeSection* sections = (const PeSection*)image->sections.text;
    for (size_t i = 0; i < ItemCount(&image->sections, sizeof(PeSection)); i++)
        if (address >= sections[i].virtualAddress && address - sections[i].virtualAddress < sections[i].rawSize)
            image->resourceSection = i;
    const uint8_t* tree = image->bytes + treeOffset;  // borrows the image's bytes
    unsigned visits = 0;
    unsigned typeCount = 0;
    const uint8_t* types = NULL;
    if (!ReadDirectory(tree, size, 0, &typeCount, &types)) return false;
    for (unsigned t = 0; t < typeCount; t++) {
        const uint8_t* typeEntry = types + 8 * t;
        unsigned nameCount = 0;
        const uint8_t* names = NULL;
        if ((Get32(typeEntry + 4) & 0x80000000u) == 0) return PackFail("a resource type is not a directory");
        if (!ReadDirectory(tree, size, Get32(typeEntry + 4) & 0x7FFFFFFFu, &nameCount, &names)) return false;
        for (unsigned n = 0; n < nameCount; n++) {
            const uint8_t* nameEntry = names + 8 * n;
            unsigned languageCount = 0;
            const uint8_t* languages = NULL;
            if ((Get32(nameEntry + 4) & 0x80000000u) == 0) return PackFail("a resource name is not a directory");
            if (!ReadDirectory(tree, size, Get32(nameEntry + 4) & 0x7FFFFFFFu, &languageCount, &languages))
                return false;
            for (unsigned l = 0; l < languageCount; l++) {
                if (++visits > maxResourceVisits) return PackFail("its resource directory is too large");
                const uint8_t* languageEntry = languages + 8 * l;
                uint32_t dataAt = Get32(languageEntry + 4);
                if ((dataAt & 0x80000000u) != 0 || dataAt > size || size - dataAt < 16)
                    return PackFail("a resource's entry lies outside its directory");
                // The resource's names are its own until it is in the list, where
                // FreePeImage finds them; each failure before that frees them.
                Resource resource;
                memset(&resource, 0, sizeof resource);
                bool read = ReadResourceId(tree, size, Get32(typeEntry), &resource.type) &&
                            ReadResourceId(tree, size, Get32(nameEntry), &resource.name);
                uint32_t language = Get32(languageEntry);
                const uint8_t* data = tree + dataAt;  // the data entry, in the image's bytes
                size_t offset = 0;
                if (read && language > 0xFFFF) read = PackFail("a resource's language is out of range");
                if (read && !RvaToOffset(image, Get32(data), Get32(data + 4), &offset))
                    read = PackFail("a resource's data lies outside the sections");
                if (!read) {
                    FreeResourceNames(&resource);
                    return false;
                }
                resource.language = (uint16_t)language;
                resource.size = Get32(data + 4);
                resource.codePage = Get32(data + 8);
                resource.data = image->bytes + offset;
                *(Resource*)AppendItem(&image->resources, sizeof(Resource)) = resource;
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
    Resource* resources = (Resource*)image->resources.text;
    for (size_t i = 0; i < ItemCount(&image->resources, sizeof(Resource)); i++) FreeResourceNames(&resources[i]);
    free(image->resources.text);
    free(image->sections.text);
    memset(&image->resources, 0, sizeof image->resources);
    memset(&image->sections, 0, sizeof image->sections);
}

static bool SameId(const ResourceId* a, const ResourceId* b) {
    if (a->named != b->named) return false;
    if (!a->named) return a->number == b->number;
    return a->name.units.length == b->name.units.length &&
           memcmp(a->name.units.text, b->name.units.text, a->name.units.length) == 0;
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
        unsigned unitA = Get16((const uint8_t*)a->name.units.text + 2 * i);
        unsigned unitB = Get16((const uint8_t*)b->name.units.text + 2 * i);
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
    Put16(at + 12, (uint16_t)named);
    Put16(at + 14, (uint16_t)numbered);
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
    Put16(at, (uint16_t)Utf16Length(&id->name));
    memcpy(at + 2, id->name.units.text, id->name.units.length);
}

// The resource section's bytes for the resources at the address
// sectionAddress: the root directory (types), the types' directories
// (names), the names' directories (languages), the data entries, the
// names, then each resource's data at a multiple of 8, all sorted.
static bool BuildResourceSection(const TextBuffer* resources, uint32_t sectionAddress, TextBuffer* section) {
    size_t count = ItemCount(resources, sizeof(Resource));
    if (count == 0) return PackFail("no resources to write");
    // The resources in the order they are written; each borrows the caller's list.
    const Resource** sorted = (const Resource**)AllocOrExit(sizeof(Resource*) * count);
    for (size_t i = 0; i < count; i++) sorted[i] = (const Resource*)resources->text + i;
    qsort(sorted, count, sizeof(Resource*), CompareResources);
    for (size_t i = 1; i < count; i++) {
        if (CompareResources(&sorted[i - 1], &sorted[i]) == 0) {
            free(sorted);
            return PackFail("two resources of the same type, name and language");
        }
    }

    TextBuffer typeGroups = {NULL, 0, 0}, nameGroups = {NULL, 0, 0};
    for (size_t i = 0; i < count; i++) {
        bool newType = i == 0 || CompareIds(&sorted[i]->type, &sorted[i - 1]->type) != 0;
        bool newName = newType || CompareIds(&sorted[i]->name, &sorted[i - 1]->name) != 0;
        if (newType) {
            TypeGroup* type = (TypeGroup*)AppendItem(&typeGroups, sizeof(TypeGroup));
            type->firstName = ItemCount(&nameGroups, sizeof(NameGroup));
        }
        if (newName) {
            NameGroup* name = (NameGroup*)AppendItem(&nameGroups, sizeof(NameGroup));
            name->first = i;
            ((TypeGroup*)typeGroups.text)[ItemCount(&typeGroups, sizeof(TypeGroup)) - 1].names++;
        }
        ((NameGroup*)nameGroups.text)[ItemCount(&nameGroups, sizeof(NameGroup)) - 1].languages++;
    }
    TypeGroup* types = (TypeGroup*)typeGroups.text;  // borrows typeGroups' bytes
    NameGroup* names = (NameGroup*)nameGroups.text;  // borrows nameGroups' bytes
    size_t typeCount = ItemCount(&typeGroups, sizeof(TypeGroup));
    size_t nameCount = ItemCount(&nameGroups, sizeof(NameGroup));

    // Where everything goes.
    size_t at = 16 + 8 * typeCount;
    for (size_t t = 0; t < typeCount; t++) {
        types[t].directory = at;
        at += 16 + 8 * types[t].names;
    }
    for (size_t n = 0; n < nameCount; n++) {
        names[n].directory = at;
        at += 16 + 8 * names[n].languages;
    }
    size_t entries = at;
    at += 16 * count;
    for (size_t t = 0; t < typeCount; t++) {
        const ResourceId* id = &sorted[names[types[t].firstName].first]->type;
        if (!id->named) continue;
        types[t].nameAt = at;
        at += 2 + id->name.units.length;
    }
    for (size_t n = 0; n < nameCount; n++) {
        const ResourceId* id = &sorted[names[n].first]->name;
        if (!id->named) continue;
        names[n].nameAt = at;
        at += 2 + id->name.units.length;
    }
    size_t dataStart = AlignUp(at, 8);
    size_t total = dataStart;
    for (size_t i = 0; i < count; i++) total = AlignUp(total + sorted[i]->size, 8);
    if (total > 0x7FFFFFFFu || sectionAddress > 0xFFFFFFFFu - total) {
        free(sorted);
        free(typeGroups.text);
        free(nameGroups.text);
        return PackFail("the resources are too large");
    }

    section->length = 0;
    AppendZeros(section, total);
    uint8_t* out = (uint8_t*)section->text;  // borrows section's bytes, which no longer grow
    unsigned rootNamed = 0;
    for (size_t t = 0; t < typeCount; t++) {
        const ResourceId* typeId = &sorted[names[types[t].firstName].first]->type;
        rootNamed += typeId->named;
        Put32(out + 16 + 8 * t, IdField(typeId, (uint32_t)types[t].nameAt));
        Put32(out + 16 + 8 * t + 4, 0x80000000u | (uint32_t)types[t].directory);
        if (typeId->named) PutName(out + types[t].nameAt, typeId);
        unsigned typeNamed = 0;
        for (size_t k = 0; k < types[t].names; k++) {
            const NameGroup* name = &names[types[t].firstName + k];
            const ResourceId* nameId = &sorted[name->first]->name;
            typeNamed += nameId->named;
            uint8_t* entry = out + types[t].directory + 16 + 8 * k;
            Put32(entry, IdField(nameId, (uint32_t)name->nameAt));
            Put32(entry + 4, 0x80000000u | (uint32_t)name->directory);
            if (nameId->named) PutName(out + name->nameAt, nameId);
            PutDirectoryHeader(out + name->directory, 0, (unsigned)name->languages);
            for (size_t l = 0; l < name->languages; l++) {
                size_t index = name->first + l;
                uint8_t* languageEntry = out + name->directory + 16 + 8 * l;
                Put32(languageEntry, sorted[index]->language);
                Put32(languageEntry + 4, (uint32_t)(entries + 16 * index));
            }
        }
        PutDirectoryHeader(out + types[t].directory, typeNamed, (unsigned)(types[t].names - typeNamed));
    }
    PutDirectoryHeader(out, rootNamed, (unsigned)(typeCount - rootNamed));
    size_t data = dataStart;
    for (size_t i = 0; i < count; i++) {
        uint8_t* entry = out + entries + 16 * i;
        Put32(entry, sectionAddress + (uint32_t)data);
        Put32(entry + 4, sorted[i]->size);
        Put32(entry + 8, sorted[i]->codePage);
        if (sorted[i]->size != 0) memcpy(out + data, sorted[i]->data, sorted[i]->size);
        data = AlignUp(data + sorted[i]->size, 8);
    }
    free(sorted);
    free(typeGroups.text);
    free(nameGroups.text);
    return true;
}

// The base relocations' targets all lie below limit; false with packError
// when one does not, or the relocations do not lie in their directory.
static bool RelocationsBelow(const PeImage* image, uint32_t limit) {
    uint32_t address = 0, size = 0;
    PeDirectory(image, directoryRelocations, &address, &size);
    if (address == 0 || size == 0) return true;
    size_t offset = 0;
    if (!RvaToOffset(image, address, size, &offset)) return PackFail("its base relocations lie outside its sections");
    const uint8_t* blocks = image->bytes + offset;
    for (uint32_t at = 0; at < size;) {
        if (size - at < 8) return PackFail("its base relocations are cut short");
        uint32_t page = Get32(blocks + at), length = Get32(blocks + at + 4);
        if (length < 8 || length > size - at || length % 2 != 0) return PackFail("its base relocations are damaged");
        // A block whose whole page lies below the limit needs no look at
        // its entries.
        bool pageBelow = (uint64_t)page + 0xFFF + 8 <= limit;
        for (uint32_t k = at + 8; !pageBelow && k < at + length; k += 2) {
            unsigned entry = Get16(blocks + k);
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

uint32_t PeChecksum(const uint8_t* bytes, size_t length, size_t checksumOffset) {
    uint64_t sum = 0;
    for (size_t i = 0; i < length; i += 2) {
        if (i == checksumOffset || i == checksumOffset + 2) continue;
        unsigned word = bytes[i] | (i + 1 < length ? bytes[i + 1] << 8 : 0);
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return (uint32_t)(sum + length);
}

bool WritePeImage(const PeImage* image, const TextBuffer* resources, TextBuffer* out) {
    size_t sectionCount = ItemCount(&image->sections, sizeof(PeSection));
    const PeSection* old = (const PeSection*)image->sections.text;  // borrows the image's section list
    size_t r = image->resourceSection;
    const PeSection* rsrc = &old[r];
    // What stays in place must not depend on what moves.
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

    TextBuffer section = {NULL, 0, 0};
    if (!BuildResourceSection(resources, rsrc->virtualAddress, &section)) return false;

    // The new layout: the resource section's size, then each section after
    // it at the next aligned address and file offset.
    PeSection* laid = (PeSection*)AllocOrExit(sizeof(PeSection) * sectionCount);
    memcpy(laid, old, sizeof(PeSection) * sectionCount);
    laid[r].virtualSize = (uint32_t)section.length;
    laid[r].rawSize = (uint32_t)AlignUp(section.length, image->fileAlignment);
    uint64_t fileEnd = (uint64_t)laid[r].rawOffset + laid[r].rawSize;
    for (size_t i = r + 1; i < sectionCount; i++) {
        const PeSection* before = &laid[i - 1];
        uint64_t address = AlignUp((uint64_t)before->virtualAddress + SectionExtent(before), image->sectionAlignment);
        if (address > 0xFFFFFFFFu - (uint64_t)laid[i].virtualSize) {
            free(laid);
            free(section.text);
            return PackFail("the image is too large");
        }
        laid[i].virtualAddress = (uint32_t)address;
        if (laid[i].rawSize != 0) {
            laid[i].rawOffset = (uint32_t)fileEnd;
            fileEnd += laid[i].rawSize;
        }
    }
    const PeSection* last = &laid[sectionCount - 1];
    uint64_t imageSize = AlignUp((uint64_t)last->virtualAddress + SectionExtent(last), image->sectionAlignment);
    if (fileEnd > 0x7FFFFFFFu || imageSize > 0xFFFFFFFFu) {
        free(laid);
        free(section.text);
        return PackFail("the image is too large");
    }

    // The bytes: what lies before the resources as it is, the new
    // resources, then the moved sections' data.
    out->length = 0;
    AppendZeros(out, (size_t)fileEnd);
    uint8_t* bytes = (uint8_t*)out->text;  // borrows out's bytes, which no longer grow
    memcpy(bytes, image->bytes, rsrc->rawOffset);
    memcpy(bytes + rsrc->rawOffset, section.text, section.length);
    for (size_t i = r + 1; i < sectionCount; i++)
        if (old[i].rawSize != 0) memcpy(bytes + laid[i].rawOffset, image->bytes + old[i].rawOffset, old[i].rawSize);

    for (size_t i = r; i < sectionCount; i++) {
        uint8_t* header = bytes + image->sectionTableOffset + sectionHeaderLength * i;
        Put32(header + 8, laid[i].virtualSize);
        Put32(header + 12, laid[i].virtualAddress);
        Put32(header + 16, laid[i].rawSize);
        Put32(header + 20, laid[i].rawOffset);
    }
    uint8_t* optional = bytes + image->optionalOffset;
    Put32(optional + optionalSizeOfImage, (uint32_t)imageSize);
    uint32_t initialized = Get32(optional + optionalInitializedData);
    Put32(optional + optionalInitializedData, initialized - rsrc->rawSize + laid[r].rawSize);
    uint8_t* directories = bytes + image->directoriesOffset;
    Put32(directories + 8 * directoryResource, laid[r].virtualAddress);
    Put32(directories + 8 * directoryResource + 4, (uint32_t)section.length);
    for (size_t i = r + 1; i < sectionCount; i++) {
        if (relocationsAddress >= old[i].virtualAddress &&
            relocationsAddress - old[i].virtualAddress < SectionExtent(&old[i]))
            Put32(directories + 8 * directoryRelocations,
                  relocationsAddress - old[i].virtualAddress + laid[i].virtualAddress);
    }
    free(laid);
    free(section.text);
    return true;
}
