// The launch record's bytes.
#include "appdesc/launchrecord.h"

#include <stdlib.h>
#include <string.h>

#include "base/memory.h"
#include "base/text.h"

static const char* const runtimeVersionEntry = "runtime-version";
static const char* const runtimePathEntry = "runtime-path";
static const char* const optionEntry = "option";

static bool NameIs(const uint8_t* name, size_t length, const char* known) {
    return length == strlen(known) && memcmp(name, known, length) == 0;
}

bool ReadLaunchRecord(const uint8_t* bytes, size_t length, LaunchRecord* record) {
    if (length < 1 || bytes[0] != launchRecordVersion) return false;
    bool whole = true;
    for (size_t at = 1; whole && at < length;) {
        size_t nameLength = bytes[at];
        if (nameLength == 0 || length - at - 1 < nameLength + 4) {
            whole = false;
            break;
        }
        const uint8_t* name = bytes + at + 1;
        uint32_t valueLength = ReadLe32(name + nameLength);
        const uint8_t* value = name + nameLength + 4;
        size_t rest = length - (size_t)(value - bytes);
        if (valueLength > maxLaunchEntryLength || valueLength > rest ||
            memchr(value, '\0', valueLength) != NULL) {
            whole = false;
            break;
        }
        char* text = CopyTextPart((const char*)value, valueLength);
        bool version = NameIs(name, nameLength, runtimeVersionEntry);
        if (version || NameIs(name, nameLength, runtimePathEntry)) {
            if (record->runtimeVersion != NULL || record->runtimePath != NULL) {
                free(text);
                whole = false;
                break;
            }
            *(version ? &record->runtimeVersion : &record->runtimePath) = text;
        } else if (NameIs(name, nameLength, optionEntry)) {
            if (record->options.count == maxLaunchOptions) {
                free(text);
                whole = false;
                break;
            }
            AppendArg(&record->options, text);
        } else {
            free(text);
        }
        at = (size_t)(value - bytes) + valueLength;
    }
    if (!whole) FreeLaunchRecord(record);
    return whole;
}

static void WriteEntry(const char* name, const char* value, ByteBuffer* out) {
    uint8_t nameLength = (uint8_t)strlen(name);
    AppendBytes(out, &nameLength, 1);
    AppendBytes(out, name, nameLength);
    AppendLe32(out, (uint32_t)strlen(value));
    AppendBytes(out, value, strlen(value));
}

void WriteLaunchRecord(const LaunchRecord* record, ByteBuffer* out) {
    uint8_t version = launchRecordVersion;
    AppendBytes(out, &version, 1);
    if (record->runtimeVersion != NULL) WriteEntry(runtimeVersionEntry, record->runtimeVersion, out);
    if (record->runtimePath != NULL) WriteEntry(runtimePathEntry, record->runtimePath, out);
    for (int i = 0; i < record->options.count; i++) WriteEntry(optionEntry, record->options.items[i], out);
}

void FreeLaunchRecord(LaunchRecord* record) {
    free(record->runtimeVersion);
    free(record->runtimePath);
    FreeArgList(&record->options);
    record->runtimeVersion = NULL;
    record->runtimePath = NULL;
}
