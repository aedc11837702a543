// Java version texts and their order: "1.4.2", "1.8.0_381", "17.0.15",
// "25.0.3+9-LTS". Pure functions over texts; nothing here reads a file.
#ifndef VERSION_H
#define VERSION_H

#include <stddef.h>

// Whether text is a version: a decimal number first, then any further
// numbers after a '.' or '_'. Whatever follows the numbers (build text such
// as "+9", "-LTS" or "-ea") is allowed and plays no part.
bool IsVersionText(const char* text);

// Compares two version texts number by number: negative when a is older
// than b, 0 when they are the same version, positive when a is newer.
// Numbers are compared as digit strings, so no number is too long; missing
// trailing numbers count as 0; the "1." in front of Java 8 and older is
// dropped (1.8 is 8) when the number after it is 5 or more. Build text after
// the numbers is ignored. A text that is not a version counts as 0.
int CompareVersions(const char* a, const char* b);

// Whether version is at least minimum, as CompareVersions orders them.
bool VersionAtLeast(const char* version, const char* minimum);

#endif
