// The runtime's release file, read once the runtime's home is known.
#include <stdlib.h>
#include <string.h>

#include "base/limits.h"
#include "platform/host.h"
#include "services/report.h"
#include "runtime/release.h"
#include "runtime/version.h"

// Walks the text line by line with lengths rather than string functions, since nothing ends it
// with a NUL; with length 0 the loop never runs and the result is NULL.
char* FindReleaseValue(const char* text, size_t length, const char* name) {
    size_t nameLength = strlen(name);
    const char* end = text + length;
    for (const char* line = text; line < end;) {
        const char* lineEnd = (const char*)memchr(line, '\n', (size_t)(end - line));
        if (lineEnd == NULL) lineEnd = end;
        size_t lineLength = (size_t)(lineEnd - line);
        // The length test comes first so that the '=' and quote lookups stay inside the line. For
        // JAVA_VERSION (12 characters) a line needs at least 14, and JAVA_VERSION_DATE="..." fails
        // because '_' stands where '=' must.
        if (lineLength > nameLength + 1 && memcmp(line, name, nameLength) == 0 &&
            line[nameLength] == '=' && line[nameLength + 1] == '"') {
            const char* value = line + nameLength + 2;
            const char* close = (const char*)memchr(value, '"', (size_t)(lineEnd - value));
            // The first matching line decides: a malformed one ends the search, even if a later
            // line is well formed.
            if (close == NULL || memchr(value, '\0', (size_t)(close - value)) != NULL) return NULL;
            return CopyTextPart(value, (size_t)(close - value));
        }
        line = lineEnd + 1;
    }
    return NULL;
}

bool LoadReleaseFile(const char* home, ByteBuffer* contents) {
    char* path = FormatText("%s" HOST_FILE_SEPARATOR_TEXT "release", home);
    // Filled locally so that the caller's buffer stays as it was on failure; on success the caller
    // takes over the bytes and frees them.
    ByteBuffer read = {NULL, 0, 0};
    HostReadResult result = HostReadWholeFile(path, hostText, maxReleaseFileSize, hostLimitCuts, &read);
    free(path);
    if (result == hostReadNotOpened) return false;
    *contents = read;
    return true;
}

RuntimeRelease ReadRuntimeRelease(const char* home) {
    RuntimeRelease release = {NULL, NULL};
    ByteBuffer contents;
    if (!LoadReleaseFile(home, &contents)) return release;
    const char* text = (const char*)contents.bytes;
    char* javaVersion = FindReleaseValue(text, contents.length, "JAVA_VERSION");
    // Text that is no version is dropped here, so RuntimeAtLeast compares only what IsVersionText
    // accepted.
    if (javaVersion != NULL && !IsVersionText(javaVersion)) {
        free(javaVersion);
        javaVersion = NULL;
    }
    release.javaVersion = javaVersion;
    release.runtimeVersion = FindReleaseValue(text, contents.length, "JAVA_RUNTIME_VERSION");
    // Both values are copies, so they outlive the buffer.
    FreeByteBuffer(&contents);
    return release;
}

bool RuntimeAtLeast(const RuntimeRelease* release, const char* version) {
    // An unknown version counts as too old for every feature asked about.
    return release->javaVersion != NULL && VersionAtLeast(release->javaVersion, version);
}

bool IsModernRuntime(const RuntimeRelease* release) {
    return RuntimeAtLeast(release, "9");
}
