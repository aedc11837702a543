// Laying out a new resource section: the resources sorted, grouped by
// type and name, their directories, names and data placed and written.
#include "pack/pefile.h"

#include <stdlib.h>
#include <string.h>

#include "base/peheaders.h"
#include "pack/pefileparts.h"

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

bool BuildResourceSection(const ItemList<Resource>* resources, uint32_t sectionAddress, ByteBuffer* section) {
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
