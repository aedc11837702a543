// The files of a key, their record, and what housekeeping removes.
#include "classdata/store.h"

#include <inttypes.h>
#include <stdlib.h>
#include <string.h>

#include "base/limits.h"
#include "base/memory.h"
#include "base/text.h"
#include "classdata/key.h"

// The limit, 86400 seconds, serves two decisions: Train starts no new builder while the key's log
// is younger than this, and RemoveLeftovers treats an older file as abandoned without asking for
// the key's lock.
const int64_t retrySeconds = 24 * 60 * 60;


// The entries of a record.
static const char* const sizeEntry = "size";
static const char* const applicationEntry = "application";
static const char* const identityEntry = "identity";
// Entries of this name and of jar-identity are paired by position alone: the third jar belongs to
// the third jar-identity.
static const char* const jarEntry = "jar";
static const char* const jarIdentityEntry = "jar-identity";

char* KeyFile(const char* key, const char* extension) {
    return FormatText("%s.%s", key, extension);
}

// The caller must fill jars and identities to the same length, as the loop counts jars but indexes
// both. The names and formats written here are the ones ReadArchiveRecord looks for.
void WriteArchiveRecord(const ArchiveRecord* record, ByteBuffer* out) {
    char* size = FormatText("%" PRIu64, record->size);
    AppendNamedText(out, sizeEntry, size);
    free(size);
    AppendNamedText(out, applicationEntry, record->application);
    AppendNamedText(out, identityEntry, record->identity);
    for (int i = 0; i < record->jars.count; i++) {
        AppendNamedText(out, jarEntry, record->jars.items[i]);
        AppendNamedText(out, jarIdentityEntry, record->identities.items[i]);
    }
}

// Overwrites the record without freeing it, so a filled one must go through FreeArchiveRecord
// first. After false it is empty again and the caller has nothing to free.
bool ReadArchiveRecord(HostDirectory* directory, const char* key, ArchiveRecord* record) {
    memset(record, 0, sizeof *record);
    char* name = KeyFile(key, "size");
    ByteBuffer bytes = {NULL, 0, 0};
    bool read = HostReadFileIn(directory, name, maxClassDataRecordSize, &bytes) == hostReadWhole;
    free(name);
    size_t position = 0;
    NamedEntry entry;
    bool damaged = false, sized = false;
    while (read && NextNamedEntry(bytes.bytes, bytes.length, &position, &entry, &damaged)) {
        // Each branch below either hands this copy to the record or frees it.
        char* value = CopyTextPart((const char*)entry.value, entry.valueLength);
        if (EntryNamed(&entry, sizeEntry)) {
            char* end = NULL;
            record->size = strtoull(value, &end, 10);
            // The whole value must be a number: "4096" counts, while "4096x" or an empty value
            // leaves the record unusable.
            sized = end != value && *end == '\0';
            free(value);
        } else if (EntryNamed(&entry, applicationEntry) && record->application == NULL) {
            record->application = value;
        } else if (EntryNamed(&entry, identityEntry) && record->identity == NULL) {
            record->identity = value;
        } else if (EntryNamed(&entry, jarEntry)) {
            AppendArg(&record->jars, value);
        } else if (EntryNamed(&entry, jarIdentityEntry)) {
            AppendArg(&record->identities, value);
        } else {
            free(value);
        }
    }
    FreeByteBuffer(&bytes);
    // A missing identity does not fail the read, so FindApplicationKeys still finds the key, while
    // CheckArchive calls its archive unsound. Equal counts let later loops index both lists
    // together.
    bool whole = read && !damaged && sized && record->application != NULL &&
                 record->jars.count == record->identities.count;
    if (!whole) FreeArchiveRecord(record);
    return whole;
}

void FreeArchiveRecord(ArchiveRecord* record) {
    free(record->application);
    free(record->identity);
    FreeArgList(&record->jars);
    FreeArgList(&record->identities);
    memset(record, 0, sizeof *record);
}

// Opens the archive, then compares its identity and size, then the jars, with the record, stopping
// at the first difference. A sound result leaves the open file to the caller in *kept, an unsound
// one leaves a text to free in *why, and a missing one leaves both NULL.
ArchiveState CheckArchive(HostDirectory* directory, const char* key, HostKeptFile** kept, char** why) {
    *kept = NULL;
    *why = NULL;
    char* archive = KeyFile(key, "jsa");
    HostFileIdentity identity;
    memset(&identity, 0, sizeof identity);
    HostKeptFile* file = HostKeepFileIn(directory, archive, &identity);
    free(archive);
    if (file == NULL) return archiveMissing;
    // An archive without its record is one whose builder is still at
    // work, or was stopped before the record: it is made again, not
    // removed now.
    char* recordName = KeyFile(key, "size");
    int64_t age = 0;
    // Only the record's existence matters here; the age is not used. A record that exists but
    // cannot be read goes on to be unsound, not missing.
    bool recorded = HostFileAgeIn(directory, recordName, &age);
    free(recordName);
    if (!recorded) {
        HostCloseKeptFile(file);
        return archiveMissing;
    }
    ArchiveRecord record;
    ArchiveState state = archiveUnsound;
    if (ReadArchiveRecord(directory, key, &record)) {
        bool same = record.identity != NULL && IdentityMatches(record.identity, &identity) &&
                    record.size == identity.size;
        // Every jar the class path's manifests name, as the builder found
        // it (the VM's own check trusts a jar of the same size and time),
        // all looked up at once.
        int count = record.jars.count;
        // One element more than needed keeps the allocation from being of size zero when the
        // record names no jars.
        HostFileIdentity* jars = (HostFileIdentity*)AllocOrExit(sizeof(HostFileIdentity) * (size_t)(count + 1));
        bool* found = (bool*)AllocOrExit(sizeof(bool) * (size_t)(count + 1));
        // The loop that frees the real paths runs even when HostIdentifyFiles was not called;
        // zeroed entries make those calls free(NULL).
        memset(jars, 0, sizeof(HostFileIdentity) * (size_t)(count + 1));
        if (same && count > 0) HostIdentifyFiles(record.jars.items, count, jars, found);
        for (int i = 0; same && i < count; i++) {
            // A jar that is not found is compared as NULL, which matches only the text "missing".
            // A jar that was absent for the builder and is still absent therefore keeps the
            // archive sound.
            same = IdentityMatches(record.identities.items[i], found[i] ? &jars[i] : NULL);
            if (!same) *why = FormatText("does not match its record (the jar %s has changed)", record.jars.items[i]);
        }
        for (int i = 0; i < count; i++) free(jars[i].realPath);
        free(found);
        free(jars);
        if (same) state = archiveSound;
        FreeArchiveRecord(&record);
    }
    if (state == archiveSound) {
        *kept = file;
    } else {
        // Reached without a text when the record could not be read or the archive's own identity
        // or size differs; a changed jar has already set its own.
        if (*why == NULL)
            *why = FormatText("of %" PRIu64 " bytes does not match its record", identity.size);
        HostCloseKeptFile(file);
    }
    return state;
}

// The lock file stays. Removing the log also lifts the day's wait, since Train looks at the log's
// age before it starts a builder.
void RemoveKeyFiles(HostDirectory* directory, const char* key) {
    static const char* const extensions[] = {"jsa", "size", "log"};
    for (const char* extension : extensions) {
        char* name = KeyFile(key, extension);
        HostDeleteFileIn(directory, name);
        free(name);
    }
}

// ---- Keys and leftovers -----------------------------------------------------

// The length of a key's name: 32 hexadecimal digits.
enum { keyLength = 32 };

// The key a name of the folder begins with ("<key>." and more), as a new
// text, or NULL.
static char* KeyOfName(const char* name) {
    // The length test comes first so that the index stays inside the name. A bare key of 32 digits
    // with nothing after it is refused too.
    if (strlen(name) <= keyLength || name[keyLength] != '.') return NULL;
    // The span must cover all 32 places; the dot behind them ends it. Upper-case digits do not
    // count as a key.
    if (strspn(name, "0123456789abcdef") != keyLength) return NULL;
    return CopyTextPart(name, keyLength);
}

static bool EndsWith(const char* text, const char* end) {
    // Without the length comparison, a text shorter than the ending would be read from before its
    // start.
    size_t length = strlen(text), endLength = strlen(end);
    return length >= endLength && strcmp(text + length - endLength, end) == 0;
}

static void CollectName(const char* name, void* context) {
    AppendArg((ArgList*)context, CopyText(name));
}

void FindApplicationKeys(HostDirectory* directory, const char* application, const char* exceptKey,
                         ApplicationKeys* found) {
    // Entries at the same index in keys and ages belong together, so both lists must be appended
    // to in step.
    memset(found, 0, sizeof *found);
    ArgList names = {NULL, 0, 0};
    HostForEachEntryIn(directory, CollectName, &names);
    for (int i = 0; i < names.count; i++) {
        char* key = KeyOfName(names.items[i]);
        // ".size" has 5 characters, so only a name of exactly 37 passes; "<key>.12.size" does not.
        bool record = key != NULL && strlen(names.items[i]) == keyLength + 5 && EndsWith(names.items[i], ".size");
        ArchiveRecord read;
        int64_t age = 0;
        if (record && (exceptKey == NULL || strcmp(key, exceptKey) != 0) && ReadArchiveRecord(directory, key, &read)) {
            if (strcmp(read.application, application) == 0 && HostFileAgeIn(directory, names.items[i], &age)) {
                AppendArg(&found->keys, key);
                *AppendNewItem(&found->ages) = age;
                // The list owns the key now; NULL makes the free below harmless.
                key = NULL;
            }
            FreeArchiveRecord(&read);
        }
        free(key);
    }
    FreeArgList(&names);
}

void FreeApplicationKeys(ApplicationKeys* found) {
    FreeArgList(&found->keys);
    FreeItemList(&found->ages);
}

// The first line of the log name: the application whose key it trains.
static bool LogNamesApplication(HostDirectory* directory, const char* name, const char* application) {
    ByteBuffer bytes = {NULL, 0, 0};
    bool names = false;
    if (HostReadFileIn(directory, name, maxClassDataRecordSize, &bytes) == hostReadWhole) {
        // Must stay the same format as the first line Train writes. The line break is part of the
        // comparison, so an application "/a/app" does not match a log of "/a/app2".
        char* line = FormatText("application %s\n", application);
        names = bytes.length >= strlen(line) && memcmp(bytes.bytes, line, strlen(line)) == 0;
        free(line);
    }
    FreeByteBuffer(&bytes);
    return names;
}

// Whether a builder of key runs, or a launch trains it: its lock is held.
static bool KeyInTraining(HostDirectory* directory, const char* key) {
    char* lockName = KeyFile(key, "lock");
    // No lock file, no holder: none is made just to be asked.
    int64_t age = 0;
    if (!HostFileAgeIn(directory, lockName, &age)) {
        free(lockName);
        return false;
    }
    HostFileLock* lock = HostTryLockIn(directory, lockName);
    free(lockName);
    // A lock that cannot be had counts as training, which keeps the key's files until they are
    // over a day old.
    if (lock == NULL) return true;
    HostReleaseLock(lock);
    return false;
}

void RemoveLeftovers(HostDirectory* directory, const char* exceptKey, const char* application, bool all,
                     void (*onRemoved)(const char* name)) {
    ArgList names = {NULL, 0, 0};
    // All names are gathered before the first deletion, so the folder is not changed while it is
    // being listed.
    HostForEachEntryIn(directory, CollectName, &names);
    for (int i = 0; i < names.count; i++) {
        const char* name = names.items[i];
        char* key = KeyOfName(name);
        // A name that does not begin with a key is never removed.
        if (key == NULL || (exceptKey != NULL && strcmp(key, exceptKey) == 0)) {
            free(key);
            continue;
        }
        int64_t age = 0;
        // A file whose age cannot be read is not old, so it goes only by the other conditions.
        bool old = HostFileAgeIn(directory, name, &age) && age > retrySeconds;
        bool leftover = EndsWith(name, ".classlist") || EndsWith(name, ".tmp") || EndsWith(name, ".job");
        bool remove = false;
        if (leftover) {
            // For an old file the lock is not tried at all.
            remove = old || !KeyInTraining(directory, key);
        } else if (application != NULL && strlen(name) == keyLength + 4 && EndsWith(name, ".log")) {
            // ".log" makes the name exactly 36 characters long. The log is opened only once its
            // age or a full clear already allows its removal.
            remove = (all || old) && LogNamesApplication(directory, name, application);
        }
        if (remove) {
            HostDeleteFileIn(directory, name);
            // The name still belongs to the list freed at the end, so a callback that wants to
            // keep it must copy it.
            if (onRemoved != NULL) onRemoved(name);
        }
        free(key);
    }
    FreeArgList(&names);
}
