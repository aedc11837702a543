// Writing a copy of a PE image with its new resource section, the sections
// after it moved up and its headers to match; the PE checksum.
#include "pack/pefile.h"

#include <stdlib.h>
#include <string.h>

#include "base/peheaders.h"
#include "pack/pefileparts.h"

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
