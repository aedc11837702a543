// The machine a VM library was built for, read from the first bytes of its
// file: the machine field of a PE image (jvm.dll) or of an ELF object
// (libjvm.so). Pure functions over bytes, and one that reads a file's.
#ifndef LIBARCH_H
#define LIBARCH_H

#include <stddef.h>
#include <stdint.h>

// What the launcher calls the two machines it is built for, as its hosts'
// HOST_ARCH_NAME says; anything else is another machine.
#define ARCH_X86 "i386"
#define ARCH_AMD64 "amd64"
#define ARCH_OTHER "other"

// The machine of the image whose first bytes are header (length bytes):
// ARCH_X86, ARCH_AMD64 or ARCH_OTHER, or NULL when the bytes are not a PE
// or ELF header. A PE header lies at the offset its DOS header names: when
// that lies beyond length, *needed is set to the offset and length it needs
// (read them and call LibraryMachineAt) and NULL is returned.
const char* LibraryMachine(const uint8_t* header, size_t length, uint64_t* neededOffset);

// The machine named by the 6 bytes of a PE signature and machine field
// ("PE\0\0" and two bytes), or NULL when they are not one.
const char* LibraryMachineAt(const uint8_t* signature, size_t length);

// The machine of the library file at path, read through the host: as
// LibraryMachine says of its first bytes; NULL when the file does not open
// or is no PE or ELF image.
const char* FileLibraryMachine(const char* path);

// The machine a release file's OS_ARCH names (x86, i386, i586, i686,
// amd64, x86_64 and any other), or NULL for an empty name.
const char* ReleaseArchMachine(const char* osArch);

#endif
