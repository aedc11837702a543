// Telling a 32-bit VM library from a 64-bit one before loading it: a
// library of the other machine cannot be loaded into the launcher at all.
#include <string.h>

#include "base/peheaders.h"
#include "platform/host.h"
#include "runtime/libarch.h"

// The e_machine numbers of ELF objects for the two machines.
enum { elfMachineI386 = 3, elfMachineX86_64 = 62 };

static const char* PeMachine(unsigned machine) {
    if (machine == peMachineI386) return ARCH_X86;
    if (machine == peMachineAmd64) return ARCH_AMD64;
    return ARCH_OTHER;
}

const char* LibraryMachine(const ByteSource* source) {
    uint8_t elf[20];
    if (ReadSourceExactly(source, 0, elf, sizeof elf) && memcmp(elf, "\x7f" "ELF", 4) == 0) {
        // EI_DATA 2: the object is big-endian.
        unsigned machine = elf[5] == 2 ? ReadBe16(elf + 18) : ReadLe16(elf + 18);
        if (machine == elfMachineI386) return ARCH_X86;
        if (machine == elfMachineX86_64) return ARCH_AMD64;
        return ARCH_OTHER;
    }
    PeHeaders headers;
    ReadPeHeaders(source, &headers);
    return headers.step >= peMachineRead ? PeMachine(headers.machine) : NULL;
}

const char* FileLibraryMachine(const char* path) {
    HostFile* file = HostOpenFile(path);
    if (file == NULL) return NULL;
    ByteSource source = HostFileSource(file);
    const char* machine = LibraryMachine(&source);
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
