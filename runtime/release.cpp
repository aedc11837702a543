// The runtime's release file, read once the runtime's home is known.
#include <stdlib.h>
#include <string.h>

#include "launcher/report.h"
#include "platform/host.h"
#include "runtime/release.h"
#include "runtime/version.h"

RuntimeRelease runtimeRelease;

// More than any release file holds; the rest of a larger file is not read.
enum { releaseFileLimit = 1 << 20 };

char* FindReleaseValue(const char* text, size_t length, const char* name) {
    size_t nameLength = strlen(name);
    const char* end = text + length;
    for (const char* line = text; line < end;) {
        const char* lineEnd = (const char*)memchr(line, '\n', (size_t)(end - line));
        if (lineEnd == NULL) lineEnd = end;
        size_t lineLength = (size_t)(lineEnd - line);
        if (lineLength > nameLength + 1 && memcmp(line, name, nameLength) == 0 &&
            line[nameLength] == '=' && line[nameLength + 1] == '"') {
            const char* value = line + nameLength + 2;
            const char* close = (const char*)memchr(value, '"', (size_t)(lineEnd - value));
            if (close == NULL || memchr(value, '\0', (size_t)(close - value)) != NULL) return NULL;
            return CopyTextPart(value, (size_t)(close - value));
        }
        line = lineEnd + 1;
    }
    return NULL;
}

bool LoadReleaseFile(const char* home, TextBuffer* contents) {
    char* path = FormatText("%s" HOST_FILE_SEPARATOR_TEXT "release", home);
    HostTextFile* file = HostOpenTextFile(path);
    free(path);
    if (file == NULL) return false;
    TextBuffer read = {NULL, 0, 0};
    char chunk[4096];
    size_t count;
    while (read.length < releaseFileLimit &&
           (count = HostReadText(file, chunk, sizeof chunk < releaseFileLimit - read.length
                                                  ? sizeof chunk
                                                  : releaseFileLimit - read.length)) > 0)
        AppendText(&read, chunk, count);
    HostCloseTextFile(file);
    if (read.text == NULL) AppendText(&read, "", 0);
    *contents = read;
    return true;
}

void ReadRuntimeRelease(const char* home) {
    TextBuffer contents;
    if (!LoadReleaseFile(home, &contents)) return;
    char* javaVersion = FindReleaseValue(contents.text, contents.length, "JAVA_VERSION");
    if (javaVersion != NULL && !IsVersionText(javaVersion)) {
        free(javaVersion);
        javaVersion = NULL;
    }
    runtimeRelease.javaVersion = javaVersion;
    runtimeRelease.runtimeVersion =
        FindReleaseValue(contents.text, contents.length, "JAVA_RUNTIME_VERSION");
    free(contents.text);
}

bool IsModernRuntime(void) {
    return runtimeRelease.javaVersion != NULL && VersionAtLeast(runtimeRelease.javaVersion, "9");
}
