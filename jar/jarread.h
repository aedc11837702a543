// Reading a jar that is a file of its own, or appended to this launcher
// (and then perhaps followed by a code signature's certificate table): its
// entries, and the Java version its main class needs.
#ifndef JARREAD_H
#define JARREAD_H

#include <stdint.h>

#include "base/text.h"
#include "jar/jarfile.h"

// Reads the entry name of the jar in the file at path into bytes, as
// ReadJarEntryBytes does; a signed executable's jar is read before its
// certificate table and the up to 7 zero bytes that align it. False when
// the file cannot be opened (*result is then not set).
bool ReadJarFileEntry(const char* path, const char* name, uint32_t limit, ByteBuffer* bytes, JarEntryRead* result);

// ReadJarFileEntry of the jar's manifest, as a text (as ReadJarEntry reads
// it), with the manifest's limit.
bool ReadJarFileManifest(const char* path, TextBuffer* manifest, JarEntryRead* result);

// The Java version the jar at path says it needs by its main class: the
// major version of the class file its manifest's Main-Class names, less 44
// (5 for 49, 8 for 52, 17 for 61, 25 for 69). 0 when the jar, its
// Main-Class or the class cannot be read, and when the class is of Java
// 1.4 or earlier (48 or less).
int JarMainClassJavaVersion(const char* path);

#endif
