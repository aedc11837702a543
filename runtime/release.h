// The `release` file at a runtime's home: lines of NAME="value" that say
// which Java version the runtime is. Runtimes of Java 9 and later carry it;
// older ones and the launcher's own test runtimes may not.
#ifndef RELEASE_H
#define RELEASE_H

#include <stddef.h>

#include "base/bytes.h"

// The value of the first line of text (length bytes, not NUL-terminated,
// line feeds between lines) that begins with name followed by '=' and a
// double quote: the bytes up to the next double quote on that line. Returns
// a copy made with AllocOrExit, or NULL when no such line exists, the line
// has no closing quote, or the value holds a NUL byte.
char* FindReleaseValue(const char* text, size_t length, const char* name);

// Reads the release file at home into *contents (its first megabyte; a
// real one is a few kilobytes). Returns false, with *contents untouched,
// when there is no such file or it cannot be read.
bool LoadReleaseFile(const char* home, ByteBuffer* contents);

// What the release file of the runtime being launched says; NULL where it
// says nothing (or has no file).
struct RuntimeRelease {
    char* javaVersion;     // JAVA_VERSION, only when it is a version
    char* runtimeVersion;  // JAVA_RUNTIME_VERSION
};

// What the release file at home says. A missing or unreadable file leaves
// both values NULL.
RuntimeRelease ReadRuntimeRelease(const char* home);

// Whether the runtime's release file gives a JAVA_VERSION of at least
// version: what the launcher does beyond the 1.4-era launch applies only
// from the version that brought it.
bool RuntimeAtLeast(const RuntimeRelease* release, const char* version);

// Whether the runtime is Java 9 or later by its release file, the runtime
// whose command line the launcher also reads in its Java 9 forms.
bool IsModernRuntime(const RuntimeRelease* release);

#endif
