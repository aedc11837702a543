// Paths and texts as the Windows host converts them, shared by host.cpp and
// cachehost.cpp: one way from the process's code page to the path the
// system's file functions take, and one back.
#ifndef HOSTTEXT_H
#define HOSTTEXT_H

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

#endif
