// Taking the manifest out of a jar: the jar's end record, its central
// directory, the META-INF/MANIFEST.MF entry and its data, stored or
// deflated. The jar is read through a ByteSource, so that the same code
// reads a jar in memory or in a file, alone or appended to an executable.
#ifndef JARFILE_H
#define JARFILE_H

#include <stddef.h>
#include <stdint.h>

#include "base/bytes.h"
#include "base/limits.h"
#include "base/text.h"

// The manifest's entry name in a jar.
#define JAR_MANIFEST_NAME "META-INF/MANIFEST.MF"

// Appends the bytes of the jar's META-INF/MANIFEST.MF entry to manifest.
//
// The jar is found from the end of source, as FindZipEnd finds it: its end
// of central directory record, which a comment of up to 65535 bytes may
// follow, must end the bytes, and a ZIP64 end record before it counts for
// a jar of more entries or bytes than the end record holds. A jar appended
// to other bytes (an executable) reads as it does alone, and so does one
// whose offsets already count those bytes. The entry is looked up by its
// exact name in the central directory, then read at its local header.
//
// Returns true for a sound jar: with the entry's bytes appended, or with
// nothing appended when the jar has no such entry. Returns false, with
// nothing appended, for anything the launcher does not read as a jar:
// - a damaged jar: no end record, an end record that does not fit, a
//   central directory that does not lead from entry to entry up to the end
//   record, an entry or its local header out of place or disagreeing (name,
//   method, sizes, CRC when the local header carries them);
// - a jar split over several disks, end records FindZipEnd refuses (a
//   field at its all-ones ZIP64 mark with no ZIP64 end record, a ZIP64
//   locator that leads to none), or an entry whose own sizes or offset
//   stand at their ZIP64 marks (its numbers in a ZIP64 extra field);
// - a manifest entry that is encrypted, that uses a method other than
//   stored (0) or deflated (8), that is larger than maxManifestSize, whose
//   data does not make exactly its recorded size (a stored entry's two
//   sizes differ, a deflated one inflates to more or less, ends early or
//   leaves data over), or whose data does not match its CRC-32;
// - a source that reads short.
// What is read: the end of the source (the end record and up to 64 KB
// before it), the central directory, and the entry's local header and data,
// in blocks of up to 128 KB; other entries' data is never asked for beyond
// what those blocks hold, so a large jar costs its directory, not its size.
bool ReadJarManifest(const ByteSource* source, TextBuffer* manifest);

// What reading one entry of a jar gave.
enum JarEntryRead {
    jarEntryRead,      // the entry's bytes are appended
    jarEntryMissing,   // a sound jar without an entry of that name
    jarEntryTooLarge,  // the entry is larger than the limit: nothing is appended
    jarDamaged         // anything ReadJarManifest refuses: nothing is appended
};

// Appends the bytes of the jar's entry name (a path inside the jar, exactly
// as its central directory spells it) to text, as ReadJarManifest reads
// the manifest's: the same checks, with limit in place of the manifest's
// largest size.
JarEntryRead ReadJarEntry(const ByteSource* source, const char* name, uint32_t limit, TextBuffer* text);

// ReadJarEntry for an entry that is no text (a class file): its bytes
// appended to bytes.
JarEntryRead ReadJarEntryBytes(const ByteSource* source, const char* name, uint32_t limit, ByteBuffer* bytes);

// The entry name of the class a Main-Class attribute names, at the jar's
// root ("a.b.Main" is "a/b/Main.class"), as a new text.
char* ClassEntryName(const char* className);

// The major version of the class file of length bytes (49 for Java 5, 52
// for 8, 61 for 17, 69 for 25), or 0 when the bytes are no class file.
int ClassFileMajorVersion(const uint8_t* bytes, size_t length);

#endif
