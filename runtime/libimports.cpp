// The import table of a PE image: the descriptors its import directory
// lists, each naming one library, all found through the section table,
// which maps the image's virtual addresses to the file's bytes.
#include "runtime/libimports.h"

#include <stdlib.h>
#include <string.h>

#include "base/memory.h"
#include "base/peheaders.h"
#include "base/text.h"

// The layout of the section table and of an import descriptor.
enum {
    sectionHeaderLength = 40,
    sectionVirtualSize = 8,
    sectionVirtualAddress = 12,
    sectionRawSize = 16,
    sectionRawOffset = 20,
    importDescriptorLength = 20,
    importName = 12,
    importFirstThunk = 16,
    importDirectory = 1
};

// The image's section table, read once.
struct SectionTable {
    uint8_t* headers;
    unsigned count;
};

// Where the virtual address rva lies in the file: in the data of the
// section whose addresses hold it, *available bytes of that section's data
// in the file from there on. False when no section holds it so.
static bool FileSpan(const SectionTable* sections, uint32_t rva, uint64_t* offset, uint64_t* available) {
    for (unsigned i = 0; i < sections->count; i++) {
        const uint8_t* header = sections->headers + (size_t)i * sectionHeaderLength;
        uint32_t start = ReadLe32(header + sectionVirtualAddress);
        uint32_t virtualSize = ReadLe32(header + sectionVirtualSize);
        uint32_t rawSize = ReadLe32(header + sectionRawSize);
        // A section's addresses reach as far as its virtual size, its
        // bytes in the file as far as its raw size; 0 names no size.
        uint64_t inMemory = virtualSize != 0 ? virtualSize : rawSize;
        uint64_t inFile = rawSize < inMemory ? rawSize : inMemory;
        if (rva < start || (uint64_t)rva - start >= inFile) continue;
        *offset = (uint64_t)ReadLe32(header + sectionRawOffset) + (rva - start);
        *available = inFile - (rva - start);
        return true;
    }
    return false;
}

// Reads the NUL-terminated name at rva into a new text; NULL when it lies
// outside the sections' data or has no end within maxImportedNameLength
// bytes there.
static char* ReadName(const ByteSource* source, const SectionTable* sections, uint32_t rva) {
    uint64_t offset = 0, available = 0;
    if (!FileSpan(sections, rva, &offset, &available)) return NULL;
    char name[maxImportedNameLength + 1];
    size_t wanted = available < sizeof name ? (size_t)available : sizeof name;
    if (!ReadSourceExactly(source, offset, name, wanted)) return NULL;
    return memchr(name, '\0', wanted) != NULL ? CopyText(name) : NULL;
}

static bool ReadImportDescriptors(const ByteSource* source, const SectionTable* sections, uint32_t tableRva,
                                  ArgList* names) {
    for (uint32_t index = 0;; index++) {
        uint8_t descriptor[importDescriptorLength];
        uint64_t offset = 0, available = 0;
        uint32_t rva = tableRva + index * importDescriptorLength;
        if (rva < tableRva || !FileSpan(sections, rva, &offset, &available) || available < sizeof descriptor ||
            !ReadSourceExactly(source, offset, descriptor, sizeof descriptor))
            return false;
        // The system's loader stops at the first descriptor without either.
        uint32_t nameRva = ReadLe32(descriptor + importName);
        if (nameRva == 0 || ReadLe32(descriptor + importFirstThunk) == 0) return true;
        if (index == maxImportedLibraries) return false;
        char* name = ReadName(source, sections, nameRva);
        if (name == NULL) return false;
        AppendArg(names, name);
    }
}

bool ReadLibraryImports(const ByteSource* source, ArgList* names) {
    PeHeaders headers;
    ReadPeHeaders(source, &headers);
    if (headers.step != peHeadersWhole) return false;
    if (headers.directoryCount <= importDirectory) return true;
    uint8_t directory[8];
    if (!ReadSourceExactly(source, headers.directoriesOffset + importDirectory * 8, directory, sizeof directory))
        return false;
    uint32_t tableRva = ReadLe32(directory);
    if (tableRva == 0) return true;
    SectionTable sections = {NULL, headers.sectionCount};
    size_t tableLength = (size_t)sections.count * sectionHeaderLength;
    sections.headers = (uint8_t*)AllocOrExit(tableLength != 0 ? tableLength : 1);
    bool read = ReadSourceExactly(source, headers.optionalOffset + headers.optionalSize, sections.headers,
                                  tableLength) &&
                ReadImportDescriptors(source, &sections, tableRva, names);
    free(sections.headers);
    return read;
}
