// What the files of the Windows host share: one way from the process's
// code page to the path the system's file functions take, and one back;
// the executable's own path; and the one way bytes are written whole.
#ifndef HOSTSHARED_H
#define HOSTSHARED_H

#include <windows.h>

// path, in the process's code page, as the system's file functions take
// it: in UTF-16, one of MAX_PATH characters or more in its \\?\ form; a new
// text (empty when path does not decode).
WCHAR* SystemPath(const char* path);

// text (UTF-16) in the process's code page, a new text; NULL when the code
// page cannot write it exactly (a look-alike counts as a change).
char* ExactCodePageText(const WCHAR* text);

// The executable's own path in UTF-16, asked of the system once; empty
// when it cannot tell it.
const WCHAR* OwnWidePath(void);

// Writes all length bytes to file, however many writes that takes; false
// when a write fails or writes nothing.
bool WriteEveryByte(HANDLE file, const void* bytes, size_t length);

#endif
