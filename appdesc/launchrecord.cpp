// The launch record's bytes.
#include "appdesc/launchrecord.h"

#include <stdlib.h>
#include <string.h>

#include "base/memory.h"
#include "base/text.h"

// Turns a launch record into bytes and back, both directions sharing these entry names. The reader
// hands each accepted value over to the record; when an entry is refused or damaged, it frees
// everything gathered so far, so a caller gets a whole record or an empty one.
static const char* const runtimeVersionEntry = "runtime-version";
static const char* const runtimePathEntry = "runtime-path";
static const char* const optionEntry = "option";
static const char* const classDataCacheEntry = "class-data-cache";

bool ReadLaunchRecord(const uint8_t* bytes, size_t length, LaunchRecord* record) {
    if (length < 1 || bytes[0] != launchRecordVersion) return false;
    bool whole = true;
    bool damaged = false;
    size_t position = 1;
    NamedEntry entry;
    while (whole && NextNamedEntry(bytes, length, &position, &entry, &damaged)) {
        // Tested before the copy, since a NUL byte inside the value would end the C string early.
        if (entry.valueLength > maxLaunchEntryLength || memchr(entry.value, '\0', entry.valueLength) != NULL) {
            whole = false;
            break;
        }
        char* text = CopyTextPart((const char*)entry.value, entry.valueLength);
        bool version = EntryNamed(&entry, runtimeVersionEntry);
        if (version || EntryNamed(&entry, runtimePathEntry)) {
            // Either field being set refuses another runtime, so a version followed by a path
            // fails just as two versions do. The record does not own text yet, so it is freed
            // here.
            if (record->runtimeVersion != NULL || record->runtimePath != NULL) {
                free(text);
                whole = false;
                break;
            }
            *(version ? &record->runtimeVersion : &record->runtimePath) = text;
        } else if (EntryNamed(&entry, optionEntry)) {
            // With 100 options held, the next one fails the whole record instead of being dropped.
            if (record->options.count == maxLaunchOptions) {
                free(text);
                whole = false;
                break;
            }
            AppendArg(&record->options, text);
        } else if (EntryNamed(&entry, classDataCacheEntry)) {
            // Only the entry's presence counts: even the value "off" sets this.
            record->classDataCache = true;
            free(text);
        } else {
            free(text);
        }
    }
    // The loop also stops at damaged bytes, which only this flag tells from the ordinary end.
    if (damaged) whole = false;
    if (!whole) FreeLaunchRecord(record);
    return whole;
}

void WriteLaunchRecord(const LaunchRecord* record, ByteBuffer* out) {
    uint8_t version = launchRecordVersion;
    AppendBytes(out, &version, 1);
    if (record->runtimeVersion != NULL) AppendNamedText(out, runtimeVersionEntry, record->runtimeVersion);
    if (record->runtimePath != NULL) AppendNamedText(out, runtimePathEntry, record->runtimePath);
    for (int i = 0; i < record->options.count; i++) AppendNamedText(out, optionEntry, record->options.items[i]);
    if (record->classDataCache) AppendNamedText(out, classDataCacheEntry, "on");
}

void FreeLaunchRecord(LaunchRecord* record) {
    free(record->runtimeVersion);
    free(record->runtimePath);
    FreeArgList(&record->options);
    // Cleared so that a repeated call gives free NULL, which does nothing.
    record->runtimeVersion = NULL;
    record->runtimePath = NULL;
    record->classDataCache = false;
}
