// The headers of a PE image (a Windows executable or library, PE32 or
// PE32+): the MZ header, the PE signature with the file header, and the
// optional header up to its data directories. One walk, read through a
// byte source, serves every reader of such files: the certificate-table
// check, the machine of a VM library, and the pack command's PE reader.
// Each reader decides for itself how far the walk must have come.
#ifndef PEHEADERS_H
#define PEHEADERS_H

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

#endif
