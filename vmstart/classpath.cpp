// Class-path wildcards expanded into the jars of their directories.
#include "vmstart/classpath.h"

#include <stdlib.h>
#include <string.h>

#include "base/memory.h"
#include "base/text.h"
#include "platform/host.h"

// The names of one wildcard's jars, copies made with AllocOrExit.
typedef ItemList<char*> JarNames;

static bool IsWildcardJarName(const char* name) {
    size_t length = strlen(name);
    if (length < 4) return false;
    const char* suffix = name + length - 4;
    return strcmp(suffix, ".jar") == 0 || strcmp(suffix, ".JAR") == 0;
}

static void CollectJarName(const char* name, void* context) {
    if (IsWildcardJarName(name)) *AppendNewItem((JarNames*)context) = CopyText(name);
}

// Appends the jars the element of length bytes stands for, each after the
// element's text before its "*"; false, with nothing appended, when the
// element is no wildcard or its directory holds no jar.
static bool AppendWildcardJars(TextBuffer* out, const char* element, size_t length, char pathSeparator,
                               const char* fileSeparators, DirectoryLister lister) {
    if (length == 0 || element[length - 1] != '*') return false;
    if (length > 1 && strchr(fileSeparators, element[length - 2]) == NULL) return false;
    size_t prefixLength = length - 1;
    char* directory = prefixLength > 0 ? CopyTextPart(element, prefixLength) : CopyText(".");
    JarNames names = {NULL, 0, 0};
    lister(directory, CollectJarName, &names);
    free(directory);
    if (names.count > 1) qsort(names.items, names.count, sizeof(char*), CompareTextItems);
    for (size_t i = 0; i < names.count; i++) {
        if (i > 0) AppendChar(out, pathSeparator);
        AppendText(out, element, prefixLength);
        AppendText(out, names.items[i], strlen(names.items[i]));
        free(names.items[i]);
    }
    bool expanded = names.count > 0;
    FreeItemList(&names);
    return expanded;
}

char* ExpandClassPathWildcards(const char* classPath, char pathSeparator, const char* fileSeparators,
                               DirectoryLister lister) {
    TextBuffer out = {NULL, 0, 0};
    bool expanded = false;
    for (const char* element = classPath;;) {
        const char* end = strchr(element, pathSeparator);
        if (end == NULL) end = element + strlen(element);
        size_t length = (size_t)(end - element);
        if (AppendWildcardJars(&out, element, length, pathSeparator, fileSeparators, lister))
            expanded = true;
        else
            AppendText(&out, element, length);
        if (*end == '\0') break;
        AppendChar(&out, pathSeparator);
        element = end + 1;
    }
    if (expanded) return out.text;
    free(out.text);
    return NULL;
}

const char* ClassPathForVm(const char* path, const RuntimeRelease* release) {
    // Runtimes before Java 6 read no wildcards: their class path is passed
    // as it always was.
    if (!RuntimeAtLeast(release, "6")) return path;
    char* expanded = ExpandClassPathWildcards(path, HOST_PATH_SEPARATOR, HOST_FILE_SEPARATORS,
                                              HostForEachDirectoryEntry);
    return expanded != NULL ? expanded : path;
}
