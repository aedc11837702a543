// Telling a 32-bit VM library from a 64-bit one before loading it: a
// library of the other machine cannot be loaded into the launcher at all.
#include <string.h>

#include "platform/host.h"
#include "runtime/libarch.h"

static unsigned Read16(const uint8_t* bytes, bool bigEndian) {
    return bigEndian ? (unsigned)bytes[0] << 8 | bytes[1] : (unsigned)bytes[1] << 8 | bytes[0];
}

static const char* PeMachine(unsigned machine) {
    if (machine == 0x014c) return ARCH_X86;
    if (machine == 0x8664) return ARCH_AMD64;
    return ARCH_OTHER;
}

const char* LibraryMachineAt(const uint8_t* signature, size_t length) {
    if (length < 6 || memcmp(signature, "PE\0\0", 4) != 0) return NULL;
    return PeMachine(Read16(signature + 4, false));
}

const char* LibraryMachine(const uint8_t* header, size_t length, uint64_t* neededOffset) {
    *neededOffset = 0;
    if (length >= 20 && memcmp(header, "\x7f" "ELF", 4) == 0) {
        unsigned machine = Read16(header + 18, header[5] == 2);
        if (machine == 3) return ARCH_X86;
        if (machine == 62) return ARCH_AMD64;
        return ARCH_OTHER;
    }
    if (length < 0x40 || header[0] != 'M' || header[1] != 'Z') return NULL;
    uint64_t peOffset = (uint64_t)header[0x3c] | (uint64_t)header[0x3d] << 8 |
                        (uint64_t)header[0x3e] << 16 | (uint64_t)header[0x3f] << 24;
    if (peOffset + 6 > length) {
        *neededOffset = peOffset;
        return NULL;
    }
    return LibraryMachineAt(header + peOffset, length - (size_t)peOffset);
}

const char* FileLibraryMachine(const char* path) {
    HostFile* file = HostOpenFile(path);
    if (file == NULL) return NULL;
    uint8_t header[512];
    size_t length = HostReadFileAt(file, 0, header, sizeof header);
    uint64_t needed = 0;
    const char* machine = LibraryMachine(header, length, &needed);
    if (machine == NULL && needed != 0) {
        uint8_t signature[6];
        machine = LibraryMachineAt(signature, HostReadFileAt(file, needed, signature, sizeof signature));
    }
    HostCloseFile(file);
    return machine;
}

const char* ReleaseArchMachine(const char* osArch) {
    if (osArch[0] == '\0') return NULL;
    static const char* const x86[] = {"x86", "i386", "i486", "i586", "i686"};
    for (size_t i = 0; i < sizeof x86 / sizeof x86[0]; i++)
        if (strcmp(osArch, x86[i]) == 0) return ARCH_X86;
    if (strcmp(osArch, "amd64") == 0 || strcmp(osArch, "x86_64") == 0) return ARCH_AMD64;
    return ARCH_OTHER;
}
