// The headers of a PE image (a Windows executable or library, PE32 or
// PE32+): the MZ header, the PE signature with the file header, and the
// optional header up to its data directories; then the section table after
// them, which maps the image's addresses to the file's bytes. One walk,
// read through a byte source, serves every reader of such files: the
// certificate-table check, the machine of a VM library, its imports, and
// the pack command's PE reader. Each reader decides for itself how far the
// walk must have come; one lookup finds the section of an address for the
// readers of the sections.
#ifndef PEHEADERS_H
#define PEHEADERS_H

#include <stddef.h>
#include <stdint.h>

#include "base/bytes.h"

// The Machine field of the two architectures the launcher is built for.
enum { peMachineI386 = 0x014c, peMachineAmd64 = 0x8664 };

// The magic of the optional header.
enum { peMagicPe32 = 0x10b, peMagicPe32Plus = 0x20b };

// How far the walk came; each step needs the one before it.
enum PeHeaderStep {
    peNoMzHeader,         // fewer than 0x40 bytes, or no "MZ" at the start
    peNoSignature,        // the offset at 0x3c names no "PE\0\0" and Machine
    peMachineRead,        // the signature and Machine read, the rest of the file header not
    peFileHeaderRead,     // the file header read, the optional header's magic not
    peUnknownOptional,    // the magic is neither PE32's nor PE32+'s
    peDirectoryCountCut,  // the data directories' count lies past the optional header or the bytes
    peDirectoriesCut,     // the directories the count names lie past the optional header
    peHeadersWhole        // everything below is read and consistent
};

struct PeHeaders {
    PeHeaderStep step;
    uint64_t peOffset;            // of the signature "PE\0\0", from peNoSignature on
    uint16_t machine;             // from peMachineRead on
    uint16_t sectionCount;        // from peFileHeaderRead on
    uint32_t symbolTable;         // PointerToSymbolTable
    uint16_t optionalSize;        // SizeOfOptionalHeader
    uint64_t optionalOffset;      // where the optional header begins
    uint16_t magic;               // from peUnknownOptional on
    bool plus;                    // PE32+, from peDirectoryCountCut on
    uint32_t directoryCount;      // NumberOfRvaAndSizes, from peDirectoriesCut on
    uint64_t directoriesOffset;   // where data directory 0 begins
};

// Walks the headers of the image in source as far as they read and agree;
// headers->step says how far.
void ReadPeHeaders(const ByteSource* source, PeHeaders* headers);

// ---- The section table ----------------------------------------------------

// The section table begins right after the optional header
// (headers->optionalOffset + headers->optionalSize), one header of this
// length for each of headers->sectionCount sections.
enum { peSectionHeaderLength = 40 };

// One section: its name, its size and address in memory, and its data's
// size and offset in the file.
struct PeSection {
    uint8_t name[8];
    uint32_t virtualSize, virtualAddress, rawSize, rawOffset;
};

// The section whose header (peSectionHeaderLength bytes) is at header.
void ReadPeSection(const uint8_t* header, PeSection* section);

// How much of a section's data in the file a reader takes for the
// section's own.
enum PeSectionReach {
    // All of its data in the file (SizeOfRawData), as the pack command
    // lays the sections out again.
    peReachStored,
    // What the system's loader maps of that data: no more of it than the
    // section's size in memory (VirtualSize), where that size is not 0.
    peReachMapped
};

// The bytes of section's data, from its start, that reach counts.
uint32_t PeSectionBytes(const PeSection* section, PeSectionReach reach);

// Finds the first of the count sections (in the order given) whose data,
// as reach counts them, hold the size bytes at the address rva; with size
// 0 the address may lie where those data end, but a section without such
// data holds nothing. Returns false when no section does; else *index is
// the section's, *offset the file offset of rva and *available the bytes
// of the section's data from there on.
bool FindPeSection(const PeSection* sections, size_t count, uint32_t rva, uint32_t size, PeSectionReach reach,
                   size_t* index, uint64_t* offset, uint64_t* available);

#endif
