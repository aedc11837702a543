// The jars path: patch.jar and every jar file in the launcher's directory,
// as one class path, so that a jpif row "$JARS_PATH$" can name them all.
#include <stdlib.h>
#include <string.h>

#include "appdesc/appdesc.h"
#include "platform/host.h"
#include "services/report.h"

static void AppendJarEntry(TextBuffer* path, const char* directory, const char* name) {
    AppendText(path, directory, strlen(directory));
    AppendChar(path, HOST_FILE_SEPARATOR);
    AppendText(path, name, strlen(name));
}

char* JarsDirectory(const char* executablePath) {
    char* folder = PathFolder(executablePath, HOST_FILE_SEPARATOR_TEXT);
    if (folder == NULL || folder[0] == '\0') {
        free(folder);
        return CopyText(executablePath);
    }
    return folder;
}

char* JoinJarsPath(const char* directory, const ArgList* names) {
    TextBuffer path = {NULL, 0, 0};
    // patch.jar comes first whether or not it exists, so that it can
    // override classes of the other jars.
    AppendJarEntry(&path, directory, "patch.jar");
    for (int i = 0; i < names->count; i++) {
        AppendChar(&path, HOST_PATH_SEPARATOR);
        AppendJarEntry(&path, directory, names->items[i]);
    }
    return path.text;
}

static void CollectJar(const char* name, void* context) {
    AppendArg((ArgList*)context, CopyText(name));
}

char* BuildJarsPath(const char* executablePath) {
    char* directory = JarsDirectory(executablePath);
    ArgList names = {NULL, 0, 0};
    HostForEachJar(directory, CollectJar, &names);
    char* path = JoinJarsPath(directory, &names);
    FreeArgList(&names);
    free(directory);
    return path;
}
