// The most bytes the launcher and the pack command read of each file they
// read whole, or of a jar's entry: a file larger than its limit is cut there
// or refused, as its reader says. Every reader takes its limit from here.
#ifndef LIMITS_H
#define LIMITS_H

#include <stdint.h>

// A jpif file (1 MiB): 100 rows never need more. The pack command's --jpif
// is read up to the same limit.
enum { maxJpifFileSize = 1 << 20 };

// A jvm.cfg (16 MiB); a real one holds a few lines.
enum { maxVmConfigSize = 16 << 20 };

// A runtime's release file (1 MiB): more than any holds; the rest of a
// larger file is not read.
enum { maxReleaseFileSize = 1 << 20 };

// An argument file (64 MiB): build tools write class paths of many
// megabytes, and a file larger than this is taken for a mistake.
enum { maxArgumentFileSize = 64 << 20 };

// A jar's manifest, in the launcher (1 MiB), deflated or stored.
enum { maxManifestSize = 1 << 20 };

// The class file of a jar's main class, whose version is read (16 MiB): a
// class file that large is far beyond any real one.
enum { maxClassFileSize = 16 << 20 };

// The pack command's --base and --icon (16 MiB each): a launcher and an
// icon file are far smaller.
enum { maxPackBaseSize = 16 << 20, maxPackIconSize = 16 << 20 };

// A file the pack command replaces beside the executable (the jpif file),
// copied when no second link to it can be made (16 MiB).
enum { maxPackKeptCopySize = 16 << 20 };

// A class-data archive's record (<key>.size) and the first line of a
// builder's log, in the cache's folder (64 MiB): a path and an identity
// for every jar the class path's manifests name.
enum { maxClassDataRecordSize = 64 << 20 };

// The pack command's --jar (2 GiB): it is copied in pieces, never held
// whole.
static const uint64_t maxPackJarSize = (uint64_t)2 << 30;

#endif
