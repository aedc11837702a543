// Class-path wildcards: an element whose last part is "*" ("lib/*", on
// Windows also "lib\*"; "*" alone is the current directory) stands for
// every entry of that directory whose name ends in ".jar" or ".JAR",
// hidden ones and directories so named included, not recursively, in byte
// order of their names. Any other element ("lib/*.jar", "a*") stays as it
// is written, and so does a wildcard whose directory is missing or holds
// no jar. The expansion is pure over a directory listing the caller gives;
// ClassPathForVm gives it the host's.
#ifndef CLASSPATH_H
#define CLASSPATH_H

#include "runtime/release.h"

// Lists the entries of directory, calling onEntry once for each name, as
// HostForEachDirectoryEntry does.
typedef void (*DirectoryLister)(const char* directory, void (*onEntry)(const char* name, void* context),
                                void* context);

// The class path with every wildcard element expanded: elements are
// separated by pathSeparator, and a wildcard's "*" follows one of
// fileSeparators. An expanded element becomes the jars of its directory,
// each written as the element's text before the "*" followed by the jar's
// name; every other element keeps its place and its text, empty ones
// included. lister lists a wildcard's directory: the text before the "*",
// or "." for "*" alone. Returns a new text made with AllocOrExit, or NULL
// when no element was expanded.
char* ExpandClassPathWildcards(const char* classPath, char pathSeparator, const char* fileSeparators,
                               DirectoryLister lister);

// The class path the VM gets for path: on a runtime of Java 6 or later
// with its wildcards expanded from the host's directories, else path
// itself. Returns path or a new text.
const char* ClassPathForVm(const char* path, const RuntimeRelease* release);

#endif
