// The import table of a PE image: the descriptors its import directory
// lists, each naming one library, all found through the section table,
// which maps the image's virtual addresses to the file's bytes.
#include "runtime/libimports.h"

#include <stdlib.h>
#include <string.h>

#include "base/memory.h"
#include "base/peheaders.h"
#include "base/text.h"

// The layout of an import descriptor.
enum {
    importDescriptorLength = 20,
    importName = 12,
    importFirstThunk = 16,
    importDirectory = 1
};

// The image's section table, read once.
struct SectionTable {
    PeSection* sections;
    size_t count;
};

// Where the virtual address rva lies in the file: in the data the loader
// maps of the first section whose addresses hold it, *available bytes of
// those data from there on. False when no section holds it so.
static bool FileSpan(const SectionTable* table, uint32_t rva, uint64_t* offset, uint64_t* available) {
    size_t index = 0;
    return FindPeSection(table->sections, table->count, rva, 1, peReachMapped, &index, offset, available);
}

// Reads the NUL-terminated name at rva into a new text; NULL when it lies
// outside the sections' data or has no end within maxImportedNameLength
// bytes there.
static char* ReadName(const ByteSource* source, const SectionTable* table, uint32_t rva) {
    uint64_t offset = 0, available = 0;
    if (!FileSpan(table, rva, &offset, &available)) return NULL;
    char name[maxImportedNameLength + 1];
    size_t wanted = available < sizeof name ? (size_t)available : sizeof name;
    if (!ReadSourceExactly(source, offset, name, wanted)) return NULL;
    return memchr(name, '\0', wanted) != NULL ? CopyText(name) : NULL;
}

static bool ReadImportDescriptors(const ByteSource* source, const SectionTable* table, uint32_t tableRva,
                                  ArgList* names) {
    for (uint32_t index = 0;; index++) {
        uint8_t descriptor[importDescriptorLength];
        uint64_t offset = 0, available = 0;
        uint32_t rva = tableRva + index * importDescriptorLength;
        if (rva < tableRva || !FileSpan(table, rva, &offset, &available) || available < sizeof descriptor ||
            !ReadSourceExactly(source, offset, descriptor, sizeof descriptor))
            return false;
        // The system's loader stops at the first descriptor without either.
        uint32_t nameRva = ReadLe32(descriptor + importName);
        if (nameRva == 0 || ReadLe32(descriptor + importFirstThunk) == 0) return true;
        if (index == maxImportedLibraries) return false;
        char* name = ReadName(source, table, nameRva);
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
    size_t tableLength = (size_t)headers.sectionCount * peSectionHeaderLength;
    uint8_t* headerBytes = (uint8_t*)AllocOrExit(tableLength != 0 ? tableLength : 1);
    SectionTable table = {NULL, headers.sectionCount};
    table.sections = (PeSection*)AllocOrExit(table.count != 0 ? table.count * sizeof(PeSection) : 1);
    bool read = ReadSourceExactly(source, headers.optionalOffset + headers.optionalSize, headerBytes, tableLength);
    for (size_t i = 0; read && i < table.count; i++)
        ReadPeSection(headerBytes + i * peSectionHeaderLength, &table.sections[i]);
    free(headerBytes);
    read = read && ReadImportDescriptors(source, &table, tableRva, names);
    free(table.sections);
    return read;
}
