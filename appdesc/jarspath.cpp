// The jars path: patch.jar and every jar file in the launcher's directory,
// as one class path, so that a jpif row "$JARS_PATH$" can name them all.
#include <string.h>

#include "appdesc/appdesc.h"
#include "launcher/report.h"
#include "platform/host.h"

char* jarsPath;

struct JarsPathBuilder {
    TextBuffer path;
    const char* directory;
};

static void AppendJarEntry(TextBuffer* path, const char* directory, const char* name) {
    AppendText(path, directory, strlen(directory));
    AppendChar(path, HOST_FILE_SEPARATOR);
    AppendText(path, name, strlen(name));
}

static void AppendFoundJar(const char* name, void* context) {
    JarsPathBuilder* builder = (JarsPathBuilder*)context;
    AppendChar(&builder->path, HOST_PATH_SEPARATOR);
    AppendJarEntry(&builder->path, builder->directory, name);
}

// The directory is the text before the last separator; a separator at the
// very first character does not count, and without one the whole path is
// taken as the directory.
static char* JarsDirectory(const char* executablePath) {
    for (size_t i = strlen(executablePath); i-- > 1;) {
        if (executablePath[i] == HOST_FILE_SEPARATOR) return CopyTextPart(executablePath, i);
    }
    return CopyText(executablePath);
}

void BuildJarsPath(const char* executablePath) {
    JarsPathBuilder builder = {{NULL, 0, 0}, JarsDirectory(executablePath)};
    // patch.jar comes first whether or not it exists, so that it can
    // override classes of the other jars.
    AppendJarEntry(&builder.path, builder.directory, "patch.jar");
    HostForEachJar(builder.directory, AppendFoundJar, &builder);
    jarsPath = builder.path.text;
}
