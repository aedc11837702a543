// The key of a launch and what the dump gets of its options.
#include "classdata/key.h"

#include <inttypes.h>
#include <stdlib.h>
#include <string.h>

#include "base/bulkhash.h"
#include "base/memory.h"
#include "base/sha256.h"
#include "platform/host.h"
#include "services/launchlog.h"
#include "vmstart/envoptions.h"

const char* const vmOptionVariables[] = {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", NULL};

// The VM options the launch's own use of the archive must not meet: a
// launch that chooses its archive itself keeps that choice.
static const char* const archiveOptions[] = {
    "-Xshare:", "-XX:SharedArchiveFile", "-XX:SharedClassListFile", "-XX:ArchiveClassesAtExit",
    "-XX:DumpLoadedClassList", "-XX:+AutoCreateSharedArchive", "-XX:AOT", "-Xlog:cds", "-Xlog:aot",
};

// A system class loader is the application's own code: the dump would run
// it.
static const char* const systemLoaderOption = "-Djava.system.class.loader=";

static const char* const classPathPrefix = "-Djava.class.path=";
static const char* const modulePathPrefix = "--module-path=";
static const char* const bootAppendPrefix = "-Xbootclasspath/a:";

// The options that decide whether an archive matches a launch, by the
// text they begin with: the class and module paths (an archive records
// them), the module options, the preview switch, and what lays out the
// heap and its objects (the garbage collector and the unlocking it needs,
// the heap's maximum, compressed pointers, the object alignment and
// header). Everything else (-Xlog, -Xloggc, -verbose, the -XX options that
// name a file or a path, heap dumps, flight recordings, agents) stays
// with the launch: the dump writes nothing of the application's, and runs
// nothing of it.
static const char* const dumpOptionPrefixes[] = {
    "--module-path=", "--upgrade-module-path=", "--add-modules=", "--limit-modules=", "--add-exports=",
    "--add-opens=", "--add-reads=", "--patch-module=", "--enable-native-access=", "--illegal-access=",
    "-Xbootclasspath/a:", "-Xmx", "-XX:MaxHeapSize=", "-XX:ObjectAlignmentInBytes=",
};
static const char* const dumpOptionsExactly[] = {
    "--enable-preview",
    "-XX:+UseSerialGC", "-XX:+UseParallelGC", "-XX:+UseG1GC", "-XX:+UseZGC", "-XX:+UseShenandoahGC",
    "-XX:+UseEpsilonGC", "-XX:+ZGenerational", "-XX:-ZGenerational",
    "-XX:+UnlockExperimentalVMOptions", "-XX:+UnlockDiagnosticVMOptions",
    "-XX:+UseCompressedOops", "-XX:-UseCompressedOops", "-XX:+UseCompressedClassPointers",
    "-XX:-UseCompressedClassPointers", "-XX:+UseCompactObjectHeaders", "-XX:-UseCompactObjectHeaders",
};

bool ReachesTheDump(const char* option) {
    if (TextBegins(option, "-D"))
        return !TextBegins(option, systemLoaderOption) && !TextBegins(option, commandPropertyPrefix);
    for (const char* prefix : dumpOptionPrefixes)
        if (TextBegins(option, prefix)) return true;
    for (const char* exact : dumpOptionsExactly)
        if (strcmp(option, exact) == 0) return true;
    return false;
}

// Why option keeps the launch from an archive, in a few words after its
// source ("the VM options", "JAVA_TOOL_OPTIONS"), or NULL.
static const char* OptionRefusal(const char* option, const char* source, bool plural) {
    for (const char* prefix : archiveOptions)
        if (TextBegins(option, prefix))
            return FormatText("%s %s own archive (%s)", source, plural ? "choose their" : "chooses its", option);
    if (TextBegins(option, systemLoaderOption))
        return FormatText("%s %s java.system.class.loader (%s)", source, plural ? "set" : "sets", option);
    return NULL;
}

// The options the VM reads from variable, split as the VM splits them.
static void VariableOptions(const char* variable, ArgList* options) {
    const char* value = getenv(variable);
    if (value != NULL && !SplitJavaOptions(value, options)) {
        TruncateArgList(options, 0);
        AppendArg(options, CopyText(value));
    }
}

const char* ClassDataRefusal(const ClassDataLaunch* launch, const VmOptionList* list) {
    if (launch->application == NULL) return "no class, jar or module is named to run";
    if (launch->switchValue != NULL && strcmp(launch->switchValue, "off") == 0)
        return "JPIF_CLASS_DATA_CACHE=off";
    if (!RuntimeAtLeast(launch->release, "13"))
        return FormatText("the runtime is of Java %s, before 13", launch->release->javaVersion);
    for (int i = 0; i < list->count; i++) {
        const char* why = OptionRefusal(list->options[i].optionString, "the VM options", true);
        if (why != NULL) return why;
    }
    for (int v = 0; vmOptionVariables[v] != NULL; v++) {
        ArgList options = {NULL, 0, 0};
        VariableOptions(vmOptionVariables[v], &options);
        const char* why = NULL;
        for (int i = 0; why == NULL && i < options.count; i++)
            why = OptionRefusal(options.items[i], vmOptionVariables[v], false);
        FreeArgList(&options);
        if (why != NULL) return why;
    }
    // Settings any user can write never choose what an elevated process
    // maps.
    if (HostProcessIsElevated()) return "the process is elevated";
    return NULL;
}

char* ApplicationIdentity(const ClassDataLaunch* launch) {
    HostFileIdentity executable;
    memset(&executable, 0, sizeof executable);
    HostIdentifyFile(launch->executablePath, &executable);
    const char* exe = executable.realPath != NULL ? executable.realPath : launch->executablePath;
    char* identity = NULL;
    if (launch->target->jarFile != NULL) {
        HostFileIdentity jar;
        memset(&jar, 0, sizeof jar);
        HostIdentifyFile(launch->target->jarFile, &jar);
        identity = FormatText("%s -jar %s", exe, jar.realPath != NULL ? jar.realPath : launch->target->jarFile);
        free(jar.realPath);
    } else if (launch->target->module != NULL) {
        identity = FormatText("%s -m %s", exe, launch->target->module);
    } else {
        identity = FormatText("%s %s", exe, launch->application);
    }
    free(executable.realPath);
    return identity;
}

bool IdentityMatches(const char* text, const HostFileIdentity* identity) {
    if (identity == NULL) return strcmp(text, "missing") == 0;
    uint64_t expected[5] = {identity->index, identity->volume, identity->size, (uint64_t)identity->modified,
                            (uint64_t)identity->changed};
    const char* p = text;
    for (int i = 0; i < 5; i++) {
        // The times are signed in the text: read them as such.
        char* end = NULL;
        uint64_t value = i < 3 ? strtoull(p, &end, 10) : (uint64_t)strtoll(p, &end, 10);
        if (end == p || value != expected[i] || *end != (i < 4 ? '|' : '\0')) return false;
        p = end + 1;
    }
    return true;
}

char* IdentityText(const HostFileIdentity* identity) {
    if (identity == NULL) return CopyText("missing");
    return FormatText("%" PRIu64 "|%" PRIu64 "|%" PRIu64 "|%" PRId64 "|%" PRId64, identity->index, identity->volume,
                      identity->size, identity->modified, identity->changed);
}

// ---- The key ------------------------------------------------------------

// What the key is made of, each as a named entry, hashed at the end.
struct KeyInputs {
    ByteBuffer bytes;
    const char* ineligible;  // why the launch cannot have an archive, or NULL
};

static void AddInput(KeyInputs* key, const char* name, const char* value) {
    AppendNamedText(&key->bytes, name, value);
}

// One number for what identifies a file's contents (its size, times,
// device and index, and whether it is a directory): a jar rebuilt with
// the same size and time still gives another. Eight bytes a jar keep the
// key cheap for class paths of thousands of jars.
static uint64_t MixIdentity(const HostFileIdentity* identity) {
    uint64_t values[6] = {identity->size, (uint64_t)identity->modified, (uint64_t)identity->changed,
                          identity->volume, identity->index, identity->directory ? 1u : 0u};
    uint64_t mixed = 0x9e3779b97f4a7c15u;
    for (uint64_t value : values) {
        mixed ^= value + 0x9e3779b97f4a7c15u + (mixed << 6) + (mixed >> 2);
        mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9u;
        mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebu;
        mixed ^= mixed >> 31;
    }
    return mixed;
}

// A file's identity, for the file at path (its text is in the options
// already): the mixed number, and its real path when that is not the
// text itself; identity is NULL when nothing is at the path.
static void AddIdentity(KeyInputs* key, const char* name, const char* path, const HostFileIdentity* identity) {
    if (identity == NULL) {
        AddInput(key, name, "missing");
        return;
    }
    // A tag byte and the number: the path's text is in the options, and
    // each element gives exactly one of these.
    uint8_t entry[9];
    entry[0] = (uint8_t)name[0];
    uint64_t mixed = MixIdentity(identity);
    memcpy(entry + 1, &mixed, sizeof mixed);
    AppendBytes(&key->bytes, entry, sizeof entry);
    if (identity->realPath != NULL && strcmp(identity->realPath, path) != 0) AddInput(key, "real-path", identity->realPath);
}

static void AddFileIdentity(KeyInputs* key, const char* name, const char* path) {
    HostFileIdentity identity;
    memset(&identity, 0, sizeof identity);
    AddIdentity(key, name, path, HostIdentifyFile(path, &identity) ? &identity : NULL);
    free(identity.realPath);
}

// The value of the last option of list that begins with prefix, or NULL.
static const char* LastValue(const VmOptionList* list, const char* prefix) {
    const char* value = NULL;
    for (int i = 0; i < list->count; i++)
        if (TextBegins(list->options[i].optionString, prefix)) value = list->options[i].optionString + strlen(prefix);
    return value;
}

void SplitPathElements(const char* path, ArgList* elements) {
    for (const char* p = path;;) {
        const char* end = strchr(p, HOST_PATH_SEPARATOR);
        AppendArg(elements, CopyTextPart(p, end != NULL ? (size_t)(end - p) : strlen(p)));
        if (end == NULL) break;
        p = end + 1;
    }
}

// Every element of the class path with what identifies its file, all
// looked up at once: the path's text and those identities, which for
// thousands of jars are most of the key's bytes, hashed by the bulk hash
// into 16 bytes of the key.
static void AddClassPath(KeyInputs* inputs, const char* classPath) {
    KeyInputs bulk = {{NULL, 0, 0}, NULL};
    KeyInputs* key = &bulk;
    AppendBytes(&bulk.bytes, classPath, strlen(classPath) + 1);
    ArgList elements = {NULL, 0, 0};
    SplitPathElements(classPath, &elements);
    HostFileIdentity* identities = (HostFileIdentity*)AllocOrExit(sizeof(HostFileIdentity) * (size_t)elements.count);
    bool* found = (bool*)AllocOrExit(sizeof(bool) * (size_t)elements.count);
    memset(identities, 0, sizeof(HostFileIdentity) * (size_t)elements.count);
    HostIdentifyFiles(elements.items, elements.count, identities, found);
    for (int i = 0; i < elements.count; i++) {
        const char* element = elements.items[i];
        bool there = element[0] != '\0' && found[i];
        // Classes in a directory are not archived, and an empty element is
        // the current directory.
        if (element[0] == '\0' || (there && identities[i].directory)) {
            if (key->ineligible == NULL)
                key->ineligible =
                    FormatText("a directory is on the class path (%s)", element[0] != '\0' ? element : ".");
        } else {
            AddIdentity(key, "class-path-file", element, there ? &identities[i] : NULL);
        }
        free(identities[i].realPath);
    }
    free(found);
    free(identities);
    FreeArgList(&elements);
    uint8_t digest[16];
    BulkHash(bulk.bytes.bytes, bulk.bytes.length, digest);
    AppendNamedEntry(&inputs->bytes, "class-path", digest, sizeof digest);
    if (inputs->ineligible == NULL) inputs->ineligible = bulk.ineligible;
    FreeByteBuffer(&bulk.bytes);
}


static void CollectJar(const char* name, void* context) {
    AppendArg((ArgList*)context, CopyText(name));
}

static void AddModulePathElement(KeyInputs* key, const char* element) {
    AddFileIdentity(key, "module-path-file", element);
    // A directory of modules: each jar in it counts.
    ArgList jars = {NULL, 0, 0};
    HostForEachJar(element, CollectJar, &jars);
    if (jars.count > 1) qsort(jars.items, (size_t)jars.count, sizeof(char*), CompareTextItems);
    for (int i = 0; i < jars.count; i++) {
        char* path = FormatText("%s" HOST_FILE_SEPARATOR_TEXT "%s", element, jars.items[i]);
        AddFileIdentity(key, "module-path-jar", path);
        free(path);
    }
    FreeArgList(&jars);
}

char* LaunchKey(const ClassDataLaunch* launch, const VmOptionList* list, const char** why) {
    KeyInputs key = {{NULL, 0, 0}, NULL};
    AddFileIdentity(&key, "runtime", launch->jreHome);
    AddInput(&key, "runtime-version",
             launch->release->runtimeVersion != NULL ? launch->release->runtimeVersion : "");
    AddFileIdentity(&key, "vm-library", launch->vmLibraryPath);
    // The command property holds the application's arguments, which make
    // no other archive; the class path the VM takes (the last one) is
    // hashed with its elements' identities below, in its place here.
    const char* classPath = LastValue(list, classPathPrefix);
    for (int i = 0; i < list->count; i++) {
        const char* option = list->options[i].optionString;
        if (classPath != NULL && option + strlen(classPathPrefix) == classPath)
            AddInput(&key, "option", "the class path");
        else if (!TextBegins(option, commandPropertyPrefix))
            AddInput(&key, "option", option);
    }
    AddInput(&key, "application", launch->application);
    for (int v = 0; vmOptionVariables[v] != NULL; v++) {
        const char* value = getenv(vmOptionVariables[v]);
        if (value != NULL) AddInput(&key, vmOptionVariables[v], value);
    }
    // An empty class path (a module's run) has no element.
    if (classPath != NULL) {
        if (classPath[0] != '\0') AddClassPath(&key, classPath);
        else AddInput(&key, "class-path", "");
    }
    const char* modulePath = LastValue(list, modulePathPrefix);
    ArgList elements = {NULL, 0, 0};
    if (modulePath != NULL) SplitPathElements(modulePath, &elements);
    for (int i = 0; i < elements.count; i++) AddModulePathElement(&key, elements.items[i]);
    TruncateArgList(&elements, 0);
    for (int i = 0; i < list->count; i++)
        if (TextBegins(list->options[i].optionString, bootAppendPrefix))
            SplitPathElements(list->options[i].optionString + strlen(bootAppendPrefix), &elements);
    for (int i = 0; i < elements.count; i++) AddFileIdentity(&key, "boot-class-path-file", elements.items[i]);
    FreeArgList(&elements);
    *why = key.ineligible;
    char* text = NULL;
    if (key.ineligible == NULL) {
        Sha256 hash;
        Sha256Start(&hash);
        Sha256Add(&hash, key.bytes.bytes, key.bytes.length);
        uint8_t digest[32];
        Sha256Finish(&hash, digest);
        TextBuffer hex = {NULL, 0, 0};
        for (int i = 0; i < 16; i++) AppendFormat(&hex, "%02x", digest[i]);
        text = hex.text;
    }
    FreeByteBuffer(&key.bytes);
    return text;
}

void DumpOptions(const VmOptionList* list, ArgList* out) {
    // The VM takes JAVA_TOOL_OPTIONS before the launch's options and
    // _JAVA_OPTIONS after them.
    ArgList first = {NULL, 0, 0}, last = {NULL, 0, 0};
    VariableOptions("JAVA_TOOL_OPTIONS", &first);
    VariableOptions("_JAVA_OPTIONS", &last);
    for (int i = 0; i < first.count; i++)
        if (ReachesTheDump(first.items[i])) AppendArg(out, CopyText(first.items[i]));
    for (int i = 0; i < list->count; i++)
        if (ReachesTheDump(list->options[i].optionString)) AppendArg(out, CopyText(list->options[i].optionString));
    for (int i = 0; i < last.count; i++)
        if (ReachesTheDump(last.items[i])) AppendArg(out, CopyText(last.items[i]));
    FreeArgList(&first);
    FreeArgList(&last);
}
