// The job's bytes: named entries (base/bytes.h), one for each field and
// one "option" for each option, in order.
#include "classdata/job.h"

#include <stdlib.h>
#include <string.h>

#include "base/memory.h"
#include "base/text.h"

// The entries of the job, each naming one field.
static const char* const keyEntry = "key";
static const char* const launchEntry = "launch";
static const char* const applicationEntry = "application";
static const char* const homeEntry = "home";
static const char* const libraryEntry = "library";
static const char* const javaVersionEntry = "java-version";
static const char* const optionEntry = "option";

// Each option becomes an entry of its own, so three options give nine entries in all.
// ReadClassDataJob finds the fields by name and needs no order among them, but it keeps the
// options in the order they are written here.
void WriteClassDataJob(const ClassDataJob* job, ByteBuffer* out) {
    AppendNamedText(out, keyEntry, job->key);
    AppendNamedText(out, launchEntry, job->launch);
    AppendNamedText(out, applicationEntry, job->application);
    AppendNamedText(out, homeEntry, job->home);
    AppendNamedText(out, libraryEntry, job->library);
    AppendNamedText(out, javaVersionEntry, job->javaVersion);
    for (int i = 0; i < job->options.count; i++) AppendNamedText(out, optionEntry, job->options.items[i]);
}

// Clears *job without freeing, so it must not own anything yet. After false, it still holds
// whatever was read up to then.
bool ReadClassDataJob(const uint8_t* bytes, size_t length, ClassDataJob* job) {
    memset(job, 0, sizeof *job);
    struct Field {
        const char* name;
        char** value;
    } fields[] = {{keyEntry, &job->key},   {launchEntry, &job->launch},   {applicationEntry, &job->application},
                  {homeEntry, &job->home}, {libraryEntry, &job->library}, {javaVersionEntry, &job->javaVersion}};
    size_t position = 0;
    NamedEntry entry;
    bool damaged = false, holdsNul = false;
    while (NextNamedEntry(bytes, length, &position, &entry, &damaged)) {
        char* value = CopyTextPart((const char*)entry.value, entry.valueLength);
        // Looks at the raw bytes, since the copy, read as C text, would end early at a NUL and
        // pass for a shorter value.
        if (memchr(entry.value, '\0', entry.valueLength) != NULL) holdsNul = true;
        bool taken = false;
        // The first entry of a name wins: a repeat finds its field set, stays untaken and is freed
        // below, as is an unknown name.
        for (Field& field : fields)
            if (!taken && EntryNamed(&entry, field.name) && *field.value == NULL) {
                *field.value = value;
                taken = true;
            }
        if (!taken && EntryNamed(&entry, optionEntry)) {
            // The list now owns value, hence taken.
            AppendArg(&job->options, value);
            taken = true;
        }
        if (!taken) free(value);
    }
    bool whole = !damaged && !holdsNul;
    // Must come before the key's checks, which would otherwise read NULL text. A job without
    // options still counts as whole.
    for (Field& field : fields) whole = whole && *field.value != NULL;
    // A key names files: it is hexadecimal digits, nothing that leads out
    // of the folder.
    if (whole) whole = strspn(job->key, "0123456789abcdef") == strlen(job->key) && strchr(job->launch, '/') == NULL &&
                       strchr(job->launch, '\\') == NULL && TextBegins(job->launch, job->key);
    return whole;
}
