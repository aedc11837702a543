// The walk over a PE image's headers, and the lookup in its section table.
#include "base/peheaders.h"

#include <string.h>

// Offsets of the file header (after the 4-byte signature) and of the
// optional header's directory count in its two forms.
enum {
    fileHeaderLength = 20,
    fileSectionCount = 2,
    fileSymbolTable = 8,
    fileOptionalSize = 16,
    pe32DirectoryCount = 92,
    pe32PlusDirectoryCount = 108
};

// Each step is set before the check that may end the walk, so a return anywhere leaves it naming
// how far the walk came. Fields not reached stay zero from the memset, which a reader cannot tell
// from a zero in the file without looking at step.
void ReadPeHeaders(const ByteSource* source, PeHeaders* headers) {
    memset(headers, 0, sizeof *headers);
    headers->step = peNoMzHeader;
    uint8_t dos[0x40];
    if (!ReadSourceExactly(source, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return;
    headers->step = peNoSignature;
    headers->peOffset = ReadLe32(dos + 0x3c);
    // Room for the signature (4 bytes), the file header (20) and the magic (2). Three reads fill
    // bytes 0 to 5, 6 to 23 and 24 to 25, so an image cut right after Machine still gives its
    // machine.
    uint8_t file[4 + fileHeaderLength + 2];
    if (!ReadSourceExactly(source, headers->peOffset, file, 6) || memcmp(file, "PE\0\0", 4) != 0) return;
    headers->step = peMachineRead;
    headers->machine = ReadLe16(file + 4);
    if (!ReadSourceExactly(source, headers->peOffset + 6, file + 6, fileHeaderLength - 2)) return;
    headers->step = peFileHeaderRead;
    headers->sectionCount = ReadLe16(file + 4 + fileSectionCount);
    headers->symbolTable = ReadLe32(file + 4 + fileSymbolTable);
    headers->optionalSize = ReadLe16(file + 4 + fileOptionalSize);
    headers->optionalOffset = headers->peOffset + 4 + fileHeaderLength;
    if (!ReadSourceExactly(source, headers->optionalOffset, file + 4 + fileHeaderLength, 2)) return;
    headers->step = peUnknownOptional;
    headers->magic = ReadLe16(file + 4 + fileHeaderLength);
    if (headers->magic != peMagicPe32 && headers->magic != peMagicPe32Plus) return;
    headers->step = peDirectoryCountCut;
    headers->plus = headers->magic == peMagicPe32Plus;
    // The count of data directories lies just before the first of them.
    unsigned countAt = headers->plus ? pe32PlusDirectoryCount : pe32DirectoryCount;
    uint8_t count[4];
    // The header's own stated size is checked as well as the bytes: it must reach past the count,
    // so at least 96 bytes for PE32 and 112 for PE32+.
    if (headers->optionalSize < countAt + 4 ||
        !ReadSourceExactly(source, headers->optionalOffset + countAt, count, sizeof count))
        return;
    headers->step = peDirectoriesCut;
    // The count comes straight from the file and is set even when the check below fails. With 16
    // directories a PE32+ optional header needs 108 + 4 + 128 = 240 bytes; the sum is made in 64
    // bits so that a huge count cannot wrap.
    headers->directoryCount = ReadLe32(count);
    headers->directoriesOffset = headers->optionalOffset + countAt + 4;
    // The directories present must lie inside the optional header.
    if ((uint64_t)countAt + 4 + (uint64_t)headers->directoryCount * 8 > headers->optionalSize) return;
    headers->step = peHeadersWhole;
}

// The name has no terminator when it fills all 8 bytes, so it must not be read as a C string.
void ReadPeSection(const uint8_t* header, PeSection* section) {
    memcpy(section->name, header, sizeof section->name);
    section->virtualSize = ReadLe32(header + 8);
    section->virtualAddress = ReadLe32(header + 12);
    section->rawSize = ReadLe32(header + 16);
    section->rawOffset = ReadLe32(header + 20);
}

uint32_t PeSectionBytes(const PeSection* section, PeSectionReach reach) {
    // With 0x200 bytes stored and a virtual size of 0x1a3, the mapped reach gives 0x1a3; with a
    // virtual size of 0x1000 it gives the 0x200 stored.
    if (reach == peReachStored || section->virtualSize == 0 || section->rawSize < section->virtualSize)
        return section->rawSize;
    return section->virtualSize;
}

bool FindPeSection(const PeSection* sections, size_t count, uint32_t rva, uint32_t size, PeSectionReach reach,
                   size_t* index, uint64_t* offset, uint64_t* available) {
    for (size_t i = 0; i < count; i++) {
        const PeSection* s = &sections[i];
        uint32_t bytes = PeSectionBytes(s, reach);
        // The address is compared before the subtraction, which would wrap for one below the
        // section. For 0x200 bytes at 0x1000, address 0x11f0 with size 0x10 just fits, and 0x11
        // does not.
        if (bytes == 0 || rva < s->virtualAddress || (uint64_t)(rva - s->virtualAddress) + size > bytes) continue;
        *index = i;
        *offset = (uint64_t)s->rawOffset + (rva - s->virtualAddress);
        *available = bytes - (rva - s->virtualAddress);
        return true;
    }
    // The three results are left unset here.
    return false;
}
