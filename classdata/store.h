// The files of a key in the cache's folder, and keeping the folder tidy:
// <key>.jsa, the archive (read-only); <key>.size, its record, written last
// by the builder; <key>.lock, held by whoever trains the key; <key>.log,
// the builder's output while it works, kept when it failed, its first
// line naming the application; and while a key trains, <key>.<pid>.classlist
// and <key>.<pid>.tmp of the launch of process <pid>.
#ifndef CLASSDATA_STORE_H
#define CLASSDATA_STORE_H

#include <stdint.h>

#include "base/memory.h"
#include "platform/cachehost.h"
#include "services/arglist.h"

// The product's folder among the user's caches.
#define CACHE_NAME "java-launcher"

// A builder whose archive did not come is tried again after a day, and
// what a builder left that no longer runs goes after a day at the latest.
extern const int64_t retrySeconds;

// <key>.<extension>, a new text.
char* KeyFile(const char* key, const char* extension);

// What <key>.size records: the archive's size and identity, the
// application, and the jars that the class path's manifests name (each
// with its identity as the builder found it).
struct ArchiveRecord {
    uint64_t size;
    char* application;
    char* identity;       // IdentityText of the archive as the builder sealed it
    ArgList jars;         // the paths
    ArgList identities;   // IdentityText of each, in the same order
};

// The record's bytes, appended to out.
void WriteArchiveRecord(const ArchiveRecord* record, ByteBuffer* out);

// Reads the record of key; false when there is none, or it is damaged (a
// record needs its size and application to be read).
bool ReadArchiveRecord(HostDirectory* directory, const char* key, ArchiveRecord* record);

void FreeArchiveRecord(ArchiveRecord* record);

// What the archive of key is, compared with its record.
enum ArchiveState {
    archiveMissing,  // no archive, or one without its record (its builder may still be at work)
    archiveSound,    // there, and as its builder recorded it: *kept holds it open
    archiveUnsound   // there, and not as recorded (changed, cut, damaged, foreign), or a jar it holds changed
};

// Checks the archive of key: one look at the open archive's identity, and
// one at each jar the record names. *why says what differs for an unsound
// one (a new text); *kept is the open archive of a sound one.
ArchiveState CheckArchive(HostDirectory* directory, const char* key, HostKeptFile** kept, char** why);

// Removes the archive, the record and the log of key.
void RemoveKeyFiles(HostDirectory* directory, const char* key);

// The keys whose records name application, but exceptKey (or NULL): their
// names and the seconds since each record was last touched (its last use).
struct ApplicationKeys {
    ArgList keys;
    ItemList<int64_t> ages;
};
void FindApplicationKeys(HostDirectory* directory, const char* application, const char* exceptKey,
                         ApplicationKeys* found);
void FreeApplicationKeys(ApplicationKeys* found);

// Removes what builders left that no longer run (their key's lock is
// free), or that is more than a day old: class lists, temporary archives,
// the job files of older versions; with application given, also that
// application's logs (of builders that failed, or of one running: it then
// drops its archive), any age when all is true, else more than a day old.
// exceptKey's (the caller's own key), when given, are left alone. Each
// removal is reported to onRemoved (may be NULL).
void RemoveLeftovers(HostDirectory* directory, const char* exceptKey, const char* application, bool all,
                     void (*onRemoved)(const char* name));

#endif
