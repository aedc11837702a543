// What the PE file's reading (peread.cpp), its resource section's layout
// (resourcelayout.cpp) and its writing (pewrite.cpp) share.
#ifndef PEFILEPARTS_H
#define PEFILEPARTS_H

#include <stddef.h>
#include <stdint.h>

#include "base/bytes.h"
#include "base/memory.h"
#include "base/peheaders.h"
#include "pack/pefile.h"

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

// The addresses a section takes from its own: its size in memory or its
// data in the file, whichever is larger. The next section begins after.
uint32_t SectionExtent(const PeSection* s);

// The file offset of the bytes at rva, when size bytes from there lie in
// one section's data in the file (bytes that end where the section's data
// end are inside it, even none there), and that section's index; false
// otherwise. The sections lie in ascending order of their addresses
// without overlapping (ReadSectionTable checks it), so only one section
// can hold any bytes.
bool RvaToOffset(const PeImage* image, uint32_t rva, uint32_t size, size_t* offset, size_t* section);

// The resource section's bytes for the resources at the address
// sectionAddress: the root directory (types), the types' directories
// (names), the names' directories (languages), the data entries, the
// names, then each resource's data at a multiple of 8, all sorted.
bool BuildResourceSection(const ItemList<Resource>* resources, uint32_t sectionAddress, ByteBuffer* section);

#endif
