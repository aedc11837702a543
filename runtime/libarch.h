// The machine a VM library was built for, read from the first bytes of its
// file: the machine field of a PE image (jvm.dll) or of an ELF object
// (libjvm.so). Pure over a byte source, and one function that reads a
// file's.
#ifndef LIBARCH_H
#define LIBARCH_H

#include "base/bytes.h"

// What the launcher calls the two machines it is built for, as its hosts'
// HOST_ARCH_NAME says; anything else is another machine.
#define ARCH_X86 "i386"
#define ARCH_AMD64 "amd64"
#define ARCH_OTHER "other"

// The machine of the image in source: ARCH_X86, ARCH_AMD64 or ARCH_OTHER,
// or NULL when its bytes begin no ELF header (20 bytes) and no PE image
// (an MZ header naming a PE signature and its Machine field).
const char* LibraryMachine(const ByteSource* source);

// The machine of the library file at path, read through the host: as
// LibraryMachine says of its bytes; NULL when the file does not open or is
// no PE or ELF image.
const char* FileLibraryMachine(const char* path);

// The machine a release file's OS_ARCH names (x86, i386, i586, i686,
// amd64, x86_64 and any other), or NULL for an empty name.
const char* ReleaseArchMachine(const char* osArch);

#endif
