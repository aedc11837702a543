// Host services of the pack command, beyond those of host.h: writing a new
// file beside its final place and putting it there, and the host's text as
// UTF-16 (whether two paths name one file it asks of HostIdentifyFile,
// platform/cachehost.h). Each host implements
// them in packhost.cpp beside its host.cpp; only the pack command links
// them. Like every host service they use the base layer (base/) alone.
#ifndef PACKHOST_H
#define PACKHOST_H

#include <stddef.h>

#include "base/bytes.h"

// A file opened for writing.
struct HostNewFile;

// Creates the file at path for writing, an executable one or a plain one
// (on POSIX mode 0755 or 0644, less the umask); fails (NULL) when
// something exists there already or it cannot be created.
HostNewFile* HostCreateNewFile(const char* path, bool executable);

// Writes size bytes at the end of the file; false when not all were
// written.
bool HostWriteNewFile(HostNewFile* file, const void* bytes, size_t size);

// Closes the file, which may not be used afterwards; false when what was
// written may not have reached it.
bool HostCloseNewFile(HostNewFile* file);

// Puts the file at from in the place of to, replacing a file there, in one
// step (rename; MoveFileEx with MOVEFILE_REPLACE_EXISTING on Windows).
bool HostReplaceFile(const char* from, const char* to);

// Makes to a second name of the existing file at from (a hard link);
// false when the file system cannot, or something exists at to.
bool HostLinkFile(const char* from, const char* to);

// Removes the file at path; a missing file is no failure.
void HostRemoveFile(const char* path);

// Appends text, in the host's encoding of command-line texts (the system's
// code page on Windows, UTF-8 elsewhere), to utf16 as UTF-16 units; false
// when text is not valid in that encoding.
bool HostTextToUtf16(const char* text, ByteBuffer* utf16);

#endif
