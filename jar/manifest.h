// The main section of a jar's manifest (META-INF/MANIFEST.MF): lines of
// "Name: value" that say how the jar runs (Main-Class, Add-Opens,
// Enable-Native-Access...). Pure functions over the manifest's bytes;
// jar/jarfile.h takes them out of the jar.
#ifndef MANIFEST_H
#define MANIFEST_H

#include <stddef.h>

// The value of the attribute name in the main section of a manifest's
// bytes (length bytes, not NUL-terminated), as a copy made with
// AllocOrExit; NULL when the main section has no such attribute.
//
// - Lines end at CR LF, LF or a CR alone; a last line without a line end
//   still counts, and a byte 0x1A last in the bytes (an old editor's end of
//   file) is no part of them.
// - The main section is every line before the first empty one.
// - A line beginning with a blank continues the line before it: it is
//   joined to it without that blank, so a long value may be split anywhere,
//   even inside a multi-byte character.
// - An attribute is a line (with its continuations) of a name of 1 to 70
//   ASCII letters, digits, '-' and '_' that begins with a letter or digit,
//   then ':' and one blank, then the value: the rest of the line exactly,
//   blanks at its end included. Names compare without regard to ASCII case.
// - A line that is no attribute (no ": " after a valid name, a
//   continuation at the very start) is skipped with its continuations, as
//   is an attribute whose value holds a NUL byte.
// - When the name appears more than once, the last one counts, as java's
//   own reader takes it.
char* FindManifestAttribute(const char* text, size_t length, const char* name);

#endif
