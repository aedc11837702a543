// A jar's entries read from its file, and its main class's version.
#include "jar/jarread.h"

#include <stdlib.h>

#include "base/limits.h"
#include "base/signature.h"
#include "jar/manifest.h"
#include "platform/host.h"
#include "services/launchlog.h"

bool ReadJarFileEntry(const char* path, const char* name, uint32_t limit, TextBuffer* bytes, JarEntryRead* result) {
    HostFile* file = HostOpenFile(path);
    if (file == NULL) return false;
    ByteSource whole = HostFileSource(file);
    // A signed executable's jar ends before its certificate table, and
    // before the up to 7 zero bytes that align the table to 8 bytes.
    uint64_t length = whole.size;
    uint64_t unsignedLength = 0;
    int padding = 0;
    if (UnsignedImageSize(&whole, length, &unsignedLength)) {
        length = unsignedLength;
        padding = 7;
    }
    *result = jarDamaged;
    for (int k = 0; k <= padding && (uint64_t)k <= length && *result == jarDamaged; k++) {
        ByteSource source = whole;
        source.size = length - (uint64_t)k;
        *result = ReadJarEntry(&source, name, limit, bytes);
    }
    HostCloseFile(file);
    return true;
}

bool ReadJarFileManifest(const char* path, TextBuffer* manifest, JarEntryRead* result) {
    return ReadJarFileEntry(path, JAR_MANIFEST_NAME, maxManifestSize, manifest, result);
}

int JarMainClassJavaVersion(const char* path) {
    TextBuffer manifest = {NULL, 0, 0};
    JarEntryRead read = jarDamaged;
    if (!ReadJarFileManifest(path, &manifest, &read) || read != jarEntryRead) {
        free(manifest.text);
        return 0;
    }
    char* mainClass = FindManifestAttribute(manifest.text, manifest.length, "Main-Class");
    free(manifest.text);
    if (mainClass == NULL) return 0;
    char* entry = ClassEntryName(mainClass);
    TextBuffer classFile = {NULL, 0, 0};
    int major = 0;
    if (ReadJarFileEntry(path, entry, maxClassFileSize, &classFile, &read) && read == jarEntryRead)
        major = ClassFileMajorVersion(classFile.text, classFile.length);
    if (major == 0)
        LogLine("main class %s of the jar: its class file cannot be read", mainClass);
    else
        LogLine("main class %s of the jar: class file version %d", mainClass, major);
    free(classFile.text);
    free(entry);
    free(mainClass);
    return major >= 49 ? major - 44 : 0;
}
