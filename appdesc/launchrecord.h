// The launch record: what the pack command records in an executable that
// runs its appended jar, the runtime it needs and the VM options that stand
// before -jar. A data record of its own (RT_RCDATA "LAUNCH") beside the
// plain-size record, read by the launcher and written by the pack command.
// Pure over bytes.
//
// The bytes: the record's version (1), then entries, each a name's length
// (one byte, 1 to 255), the name (ASCII), the value's length (4 bytes,
// little-endian, at most maxLaunchEntryLength) and the value (UTF-8, no NUL
// byte). The entries the launcher knows: "runtime-version" (the least
// version N of "N+"), "runtime-path" (a runtime home, full or relative to
// the executable's directory), at most one of the two; "option", once per
// VM option, in order (at most maxLaunchOptions); "class-data-cache" (any
// value) when the launch keeps a class-data archive. Entries of other names
// are skipped, so that later versions can add their own.
#ifndef LAUNCHRECORD_H
#define LAUNCHRECORD_H

#include <stddef.h>
#include <stdint.h>

#include "base/bytes.h"
#include "services/arglist.h"

// The record's name among the executable's data records.
#define LAUNCH_RECORD_NAME "LAUNCH"

enum { launchRecordVersion = 1, maxLaunchOptions = 100, maxLaunchEntryLength = 32768 };

struct LaunchRecord {
    char* runtimeVersion;  // "17" for --runtime 17+, or NULL
    char* runtimePath;     // --runtime's path, or NULL
    ArgList options;       // the --option texts, in order
    bool classDataCache;   // --class-data-cache: the launch keeps a class-data archive
};

// Reads the record of length bytes into *record (all zeros on entry).
// False, with *record left empty, when the bytes are no whole record: another
// version, an entry that does not fit, a value too long or holding a NUL,
// more options than allowed, both or twice a runtime.
bool ReadLaunchRecord(const uint8_t* bytes, size_t length, LaunchRecord* record);

// Appends the record's bytes to out.
void WriteLaunchRecord(const LaunchRecord* record, ByteBuffer* out);

// Frees what the record holds; it is then empty.
void FreeLaunchRecord(LaunchRecord* record);

#endif
