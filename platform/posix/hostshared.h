// What the files of the POSIX host share: the running image's link, and
// the one way bytes are written whole.
#ifndef HOSTSHARED_H
#define HOSTSHARED_H

#include <stddef.h>

// /proc/self/exe names the running image even when its path now names
// another file (an update renamed a new executable into place while the
// launch started): the launcher reads its own file through it, and starts
// itself again through it.
extern const char* const ownImageLink;

// Writes all length bytes to the descriptor, however many writes that
// takes; false when a write fails or writes nothing.
bool WriteEveryByte(int descriptor, const void* bytes, size_t length);

#endif
