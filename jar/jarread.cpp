// A jar's entries read from its file, and its main class's version.
#include "jar/jarread.h"

#include <stdlib.h>

#include "base/limits.h"
#include "base/signature.h"
#include "jar/manifest.h"
#include "platform/host.h"
#include "services/launchlog.h"

// A reader of one entry of a jar, into out: a TextBuffer or a ByteBuffer.
typedef JarEntryRead (*JarEntryReader)(const ByteSource* source, const char* name, uint32_t limit, void* out);

static JarEntryRead ReadTextEntry(const ByteSource* source, const char* name, uint32_t limit, void* text) {
    return ReadJarEntry(source, name, limit, (TextBuffer*)text);
}

static JarEntryRead ReadBytesEntry(const ByteSource* source, const char* name, uint32_t limit, void* bytes) {
    return ReadJarEntryBytes(source, name, limit, (ByteBuffer*)bytes);
}

// ReadJarFileEntry and ReadJarFileManifest: the entry read by read into out.
static bool ReadFromJarFile(const char* path, const char* name, uint32_t limit, JarEntryReader read, void* out,
                            JarEntryRead* result) {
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
        *result = read(&source, name, limit, out);
    }
    HostCloseFile(file);
    return true;
}

bool ReadJarFileEntry(const char* path, const char* name, uint32_t limit, ByteBuffer* bytes, JarEntryRead* result) {
    return ReadFromJarFile(path, name, limit, ReadBytesEntry, bytes, result);
}

bool ReadJarFileManifest(const char* path, TextBuffer* manifest, JarEntryRead* result) {
    return ReadFromJarFile(path, JAR_MANIFEST_NAME, maxManifestSize, ReadTextEntry, manifest, result);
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
    ByteBuffer classFile = {NULL, 0, 0};
    int major = 0;
    if (ReadJarFileEntry(path, entry, maxClassFileSize, &classFile, &read) && read == jarEntryRead)
        major = ClassFileMajorVersion(classFile.bytes, classFile.length);
    if (major == 0)
        LogLine("main class %s of the jar: its class file cannot be read", mainClass);
    else
        LogLine("main class %s of the jar: class file version %d", mainClass, major);
    FreeByteBuffer(&classFile);
    free(entry);
    free(mainClass);
    return major >= 49 ? major - 44 : 0;
}
