// The running image of the POSIX host, shared by host.cpp and cachehost.cpp.
#ifndef OWNIMAGE_H
#define OWNIMAGE_H

// /proc/self/exe names the running image even when its path now names
// another file (an update renamed a new executable into place while the
// launch started): the launcher reads its own file through it, and starts
// itself again through it.
extern const char* const ownImageLink;

#endif
