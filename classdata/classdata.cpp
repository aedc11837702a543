// The class-data cache: the launch's side (use, or train) and the
// builder's (make the archive once the launch has ended).
#include "classdata/classdata.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/sha256.h"
#include "platform/cachehost.h"
#include "platform/host.h"
#include "runtime/version.h"
#include "services/launchlog.h"
#include "services/report.h"

// The product's directory among the user's caches.
#define CACHE_NAME "java-launcher"

// The environment variables that select the builder's two modes; no
// argument does, so every argument a user types still reaches main.
static const char* const builderVariable = "JPIF_CLASS_DATA_BUILDER";
static const char* const dumpVariable = "JPIF_CLASS_DATA_DUMP";

// A builder whose archive did not come is tried again after a day.
static const int64_t retrySeconds = 24 * 60 * 60;
// Archives of an application not used for 30 days go, and at most 5 stay.
static const int64_t unusedSeconds = 30 * 24 * 60 * 60;
enum { keptPerApplication = 5 };

// The VM options the launch's own use of the archive must not meet: a
// launch that chooses its archive itself keeps that choice.
static const char* const archiveOptions[] = {
    "-Xshare:", "-XX:SharedArchiveFile", "-XX:SharedClassListFile", "-XX:ArchiveClassesAtExit",
    "-XX:DumpLoadedClassList", "-XX:+AutoCreateSharedArchive", "-XX:AOT", "-Xlog:cds", "-Xlog:aot",
};

static const char* const classPathPrefix = "-Djava.class.path=";
static const char* const modulePathPrefix = "--module-path=";

// ---- The key ------------------------------------------------------------

// What the key is made of, each as a named entry, hashed at the end.
struct KeyInputs {
    ByteBuffer bytes;
    const char* ineligible;  // why the launch cannot have an archive, or NULL
};

static void AddInput(KeyInputs* key, const char* name, const char* value) {
    AppendNamedEntry(&key->bytes, name, value, strlen(value));
}

// A file's identity: its real path, size, times and index, so that a jar
// rebuilt with the same size and time is told apart; identity is NULL when
// nothing is at the path.
static void AddIdentity(KeyInputs* key, const char* name, const HostFileIdentity* identity) {
    char* text = identity != NULL
                     ? FormatText("%s|%d|%" PRIu64 "|%" PRId64 "|%" PRId64 "|%" PRIu64 "|%" PRIu64,
                                  identity->realPath != NULL ? identity->realPath : "", identity->directory ? 1 : 0,
                                  identity->size, identity->modified, identity->changed, identity->volume,
                                  identity->index)
                     : CopyText("missing");
    AddInput(key, name, text);
    free(text);
}

static void AddFileIdentity(KeyInputs* key, const char* name, const char* path) {
    HostFileIdentity identity;
    memset(&identity, 0, sizeof identity);
    AddIdentity(key, name, HostIdentifyFile(path, &identity) ? &identity : NULL);
    free(identity.realPath);
}

// The value of the last option of list that begins with prefix, or NULL.
static const char* LastValue(const VmOptionList* list, const char* prefix) {
    const char* value = NULL;
    for (int i = 0; i < list->count; i++)
        if (TextBegins(list->options[i].optionString, prefix)) value = list->options[i].optionString + strlen(prefix);
    return value;
}

// Calls onElement for every element of a path of elements separated by the
// host's path separator.
static void ForEachElement(const char* path, void (*onElement)(const char* element, void* context), void* context) {
    for (const char* p = path;;) {
        const char* end = strchr(p, HOST_PATH_SEPARATOR);
        char* element = CopyTextPart(p, end != NULL ? (size_t)(end - p) : strlen(p));
        onElement(element, context);
        free(element);
        if (end == NULL) break;
        p = end + 1;
    }
}

static void AddClassPathElement(const char* element, void* context) {
    KeyInputs* key = (KeyInputs*)context;
    HostFileIdentity identity;
    memset(&identity, 0, sizeof identity);
    bool there = element[0] != '\0' && HostIdentifyFile(element, &identity);
    // Classes in a directory are not archived, and an empty element is the
    // current directory.
    if (element[0] == '\0' || (there && identity.directory)) {
        if (key->ineligible == NULL)
            key->ineligible = FormatText("a directory is on the class path (%s)", element[0] != '\0' ? element : ".");
    } else {
        AddInput(key, "class-path", element);
        AddIdentity(key, "class-path-file", there ? &identity : NULL);
    }
    free(identity.realPath);
}

static void CollectJar(const char* name, void* context) {
    AppendArg((ArgList*)context, CopyText(name));
}

static void AddModulePathElement(const char* element, void* context) {
    KeyInputs* key = (KeyInputs*)context;
    AddInput(key, "module-path", element);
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

// Whether the option is the cache's own or the command property, which
// the key and the builder leave out (the application's arguments are in
// the command property).
static bool LeftOut(const char* option) {
    return TextBegins(option, commandPropertyPrefix);
}

// The key of the launch: a hash of the runtime (its real path, its
// version, its VM library's size and time), every VM option in order, what
// is run, and every element of the class path and the module path with
// what identifies its file. 32 hexadecimal digits; NULL with *why when the
// launch cannot have an archive.
static char* LaunchKey(const ClassDataLaunch* launch, const VmOptionList* list, const char** why) {
    KeyInputs key = {{NULL, 0, 0}, NULL};
    AddFileIdentity(&key, "runtime", launch->jreHome);
    AddInput(&key, "runtime-version",
             launch->release->runtimeVersion != NULL ? launch->release->runtimeVersion : "");
    AddFileIdentity(&key, "vm-library", launch->vmLibraryPath);
    for (int i = 0; i < list->count; i++)
        if (!LeftOut(list->options[i].optionString)) AddInput(&key, "option", list->options[i].optionString);
    AddInput(&key, "application", launch->application);
    // The VM reads options of its own from these.
    static const char* const vmVariables[] = {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS"};
    for (size_t i = 0; i < sizeof vmVariables / sizeof vmVariables[0]; i++) {
        const char* value = getenv(vmVariables[i]);
        if (value != NULL) AddInput(&key, vmVariables[i], value);
    }
    const char* classPath = LastValue(list, classPathPrefix);
    // An empty class path (a module's run) has no element.
    if (classPath != NULL && classPath[0] != '\0') ForEachElement(classPath, AddClassPathElement, &key);
    const char* modulePath = LastValue(list, modulePathPrefix);
    if (modulePath != NULL) ForEachElement(modulePath, AddModulePathElement, &key);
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

// ---- The files of a key ----------------------------------------------------

// <directory>/<key> and the name of each of its files.
static char* KeyFile(const char* base, const char* extension) {
    return FormatText("%s.%s", base, extension);
}

// The size <key>.size records, and the application it names; false when
// the record cannot be read.
static bool ReadSizeRecord(const char* path, uint64_t* size, char** application) {
    ByteBuffer bytes = {NULL, 0, 0};
    if (HostReadWholeFile(path, hostBytes, 4096, hostLimitRefuses, &bytes) != hostReadWhole) {
        FreeByteBuffer(&bytes);
        return false;
    }
    const char* text = (const char*)bytes.bytes;
    char* end = NULL;
    unsigned long long value = strtoull(text, &end, 10);
    bool read = end != text && *end == '\n';
    if (read && application != NULL) {
        const char* name = end + 1;
        const char* nameEnd = strchr(name, '\n');
        *application = CopyTextPart(name, nameEnd != NULL ? (size_t)(nameEnd - name) : strlen(name));
    }
    if (read) *size = value;
    FreeByteBuffer(&bytes);
    return read;
}

// Removes every file of the key at base.
static void RemoveKeyFiles(const char* base) {
    static const char* const extensions[] = {"jsa", "size", "log"};
    for (size_t i = 0; i < sizeof extensions / sizeof extensions[0]; i++) {
        char* path = KeyFile(base, extensions[i]);
        HostDeleteFile(path);
        free(path);
    }
}

// What the archive of the key at base is: missing, or there and of the
// size its builder recorded (sound), or there and of another (unsound: cut,
// damaged, foreign), *size its size.
enum ArchiveState { archiveMissing, archiveSound, archiveUnsound };

static ArchiveState CheckArchive(const char* base, uint64_t* size) {
    char* archive = KeyFile(base, "jsa");
    char* sizeRecord = KeyFile(base, "size");
    HostFileIdentity identity;
    memset(&identity, 0, sizeof identity);
    ArchiveState state = archiveMissing;
    if (HostIdentifyFile(archive, &identity)) {
        uint64_t recorded = 0;
        state = ReadSizeRecord(sizeRecord, &recorded, NULL) && recorded == identity.size && !identity.directory
                    ? archiveSound
                    : archiveUnsound;
        *size = identity.size;
    }
    free(identity.realPath);
    free(sizeRecord);
    free(archive);
    return state;
}

// The keys of one application in the cache directory: their base paths and
// the ages of their size records.
struct ApplicationKeys {
    const char* directory;
    const char* application;
    const char* exceptBase;  // a key left out, or NULL
    ItemList<char*> bases;
    ItemList<int64_t> ages;
};

static void CollectKey(const char* name, void* context) {
    ApplicationKeys* keys = (ApplicationKeys*)context;
    size_t length = strlen(name);
    if (length <= 5 || strcmp(name + length - 5, ".size") != 0) return;
    char* path = FormatText("%s" HOST_FILE_SEPARATOR_TEXT "%s", keys->directory, name);
    uint64_t size = 0;
    char* application = NULL;
    int64_t age = 0;
    if (ReadSizeRecord(path, &size, &application) && strcmp(application, keys->application) == 0 &&
        HostFileAge(path, &age)) {
        char* base = CopyTextPart(path, strlen(path) - 5);
        if (keys->exceptBase == NULL || strcmp(base, keys->exceptBase) != 0) {
            *AppendNewItem(&keys->bases) = base;
            *AppendNewItem(&keys->ages) = age;
        } else {
            free(base);
        }
    }
    free(application);
    free(path);
}

static void FreeApplicationKeys(ApplicationKeys* keys) {
    for (size_t i = 0; i < keys->bases.count; i++) free(keys->bases.items[i]);
    FreeItemList(&keys->bases);
    FreeItemList(&keys->ages);
}

// ---- The launch's side ----------------------------------------------------

static void NotUsed(const char* why) {
    LogLine("class-data cache: not used: %s", why);
}

// The archive's options for the VM; on 24 and later the AOT cache's
// messages are silenced too (JDK 17 refuses the tag).
static void AddArchiveOptions(VmOptionList* list, const char* archive, const RuntimeRelease* release) {
    AppendVmOption(list, FormatText("-XX:SharedArchiveFile=%s", archive), NULL);
    AppendVmOption(list, (char*)"-Xshare:auto", NULL);
    AppendVmOption(list, (char*)"-Xlog:cds*=off", NULL);
    if (RuntimeAtLeast(release, "24")) AppendVmOption(list, (char*)"-Xlog:aot*=off", NULL);
}

// The job a builder is given: what the dump needs, in named entries.
static bool WriteJob(const char* path, const char* base, const ClassDataLaunch* launch, const VmOptionList* list) {
    ByteBuffer job = {NULL, 0, 0};
    AppendNamedEntry(&job, "base", base, strlen(base));
    AppendNamedEntry(&job, "home", launch->jreHome, strlen(launch->jreHome));
    AppendNamedEntry(&job, "library", launch->vmLibraryPath, strlen(launch->vmLibraryPath));
    AppendNamedEntry(&job, "java-version", launch->release->javaVersion, strlen(launch->release->javaVersion));
    AppendNamedEntry(&job, "application", launch->application, strlen(launch->application));
    for (int i = 0; i < list->count; i++) {
        const char* option = list->options[i].optionString;
        if (!LeftOut(option)) AppendNamedEntry(&job, "option", option, strlen(option));
    }
    bool written = HostWriteFileWhole(path, job.bytes, job.length);
    FreeByteBuffer(&job);
    return written;
}

// Starts the training: a class list the VM writes during this launch, and
// a builder that makes the archive from it once the launch has ended.
static void Train(const ClassDataLaunch* launch, const char* base, VmOptionList* list) {
    char* log = KeyFile(base, "log");
    // A builder's log stays while it works and when it failed: such a key
    // is trained again only after a day.
    int64_t age = 0;
    if (HostFileAge(log, &age)) {
        if (age < retrySeconds) {
            NotUsed(FormatText("a builder of this key runs, or failed less than a day ago (%s)", log));
            free(log);
            return;
        }
        HostDeleteFile(log);
    }
    // Of two launches at once, the one that makes the log trains.
    if (!HostCreateFileExclusively(log)) {
        NotUsed(HostFileAge(log, &age) ? "another launch trains this key"
                                       : FormatText("the directory of %s cannot be written to", log));
        free(log);
        return;
    }
    char* lockPath = KeyFile(base, "lock");
    HostFileLock* lock = HostTryLock(lockPath);
    free(lockPath);
    if (lock == NULL) {
        HostDeleteFile(log);
        NotUsed("a builder holds the key");
        free(log);
        return;
    }
    HostReleaseLock(lock);
    unsigned long pid = HostProcessId();
    char* classList = FormatText("%s.%lu.classlist", base, pid);
    char* job = FormatText("%s.%lu.job", base, pid);
    char* launchBase = FormatText("%s.%lu", base, pid);
    unsigned long builder = 0;
    bool started = HostCreateFileExclusively(classList) &&
                   WriteJob(job, base, launch, list) && HostStartBuilder(builderVariable, launchBase, log, &builder);
    if (!started) {
        HostDeleteFile(classList);
        HostDeleteFile(job);
        HostDeleteFile(log);
        NotUsed(FormatText("the class list and the builder cannot be set up beside %s", base));
    } else {
        AppendVmOption(list, FormatText("-XX:DumpLoadedClassList=%s", classList), NULL);
        LogLine("class-data cache: training started: builder %lu, class list %s", builder, classList);
    }
    free(launchBase);
    free(job);
    free(classList);
    free(log);
}

// Removes the application's archives, whatever their keys.
static void ClearApplication(const char* directory, const char* application) {
    ApplicationKeys keys = {directory, application, NULL, {NULL, 0, 0}, {NULL, 0, 0}};
    HostForEachDirectoryEntry(directory, CollectKey, &keys);
    for (size_t i = 0; i < keys.bases.count; i++) RemoveKeyFiles(keys.bases.items[i]);
    LogLine("class-data cache: cleared: %lu archives of %s removed", (unsigned long)keys.bases.count, application);
    FreeApplicationKeys(&keys);
}

// Why the launch cannot use the cache at all, or NULL.
static const char* Refusal(const ClassDataLaunch* launch, const VmOptionList* list) {
    if (launch->application == NULL) return "no class, jar or module is named to run";
    if (launch->switchValue != NULL && strcmp(launch->switchValue, "off") == 0)
        return "JPIF_CLASS_DATA_CACHE=off";
    if (!RuntimeAtLeast(launch->release, "13"))
        return FormatText("the runtime is of Java %s, before 13", launch->release->javaVersion);
    for (int i = 0; i < list->count; i++)
        for (size_t k = 0; k < sizeof archiveOptions / sizeof archiveOptions[0]; k++)
            if (TextBegins(list->options[i].optionString, archiveOptions[k]))
                return FormatText("the VM options choose their own archive (%s)", list->options[i].optionString);
    // Settings any user can write never choose what an elevated process
    // maps.
    if (HostProcessIsElevated()) return "the process is elevated";
    return NULL;
}

void UseClassDataCache(const ClassDataLaunch* launch, VmOptionList* list) {
    if (launch->request == classDataNotAsked) return;
    const char* why = Refusal(launch, list);
    if (why != NULL) {
        NotUsed(why);
        return;
    }
    char* root = HostUserCacheDirectory();
    char* directory = root != NULL ? FormatText("%s" HOST_FILE_SEPARATOR_TEXT CACHE_NAME, root) : NULL;
    free(root);
    if (directory == NULL || !HostMakePrivateDirectory(directory)) {
        NotUsed(directory == NULL ? "no cache directory in the environment"
                                  : FormatText("the directory %s cannot be made", directory));
        free(directory);
        return;
    }
    if (launch->request == classDataCleared) {
        ClearApplication(directory, launch->application);
        free(directory);
        return;
    }
    char* key = LaunchKey(launch, list, &why);
    if (key == NULL) {
        NotUsed(why);
        free(directory);
        return;
    }
    char* base = FormatText("%s" HOST_FILE_SEPARATOR_TEXT "%s", directory, key);
    char* archive = KeyFile(base, "jsa");
    char* sizeRecord = KeyFile(base, "size");
    uint64_t size = 0;
    switch (CheckArchive(base, &size)) {
        case archiveSound:
            AddArchiveOptions(list, archive, launch->release);
            HostTouchFile(sizeRecord);
            LogLine("class-data cache: archive %s used", archive);
            break;
        case archiveUnsound:
            // Only an archive of the size its builder recorded is handed
            // to the VM: a cut or foreign one is removed and made again.
            LogLine("class-data cache: archive %s of %" PRIu64 " bytes does not match its record: removed", archive,
                    size);
            HostDeleteFile(archive);
            HostDeleteFile(sizeRecord);
            Train(launch, base, list);
            break;
        case archiveMissing:
            Train(launch, base, list);
            break;
    }
    free(sizeRecord);
    free(archive);
    free(base);
    free(key);
    free(directory);
}

// ---- The builder's side ---------------------------------------------------

// A builder's job as the launch wrote it.
struct Job {
    char* base;         // <directory>/<key>
    char* home;         // the runtime home
    char* library;      // the VM library
    char* javaVersion;
    char* application;
    ArgList options;
};

static bool ReadJob(const char* path, Job* job) {
    memset(job, 0, sizeof *job);
    ByteBuffer bytes = {NULL, 0, 0};
    if (HostReadWholeFile(path, hostBytes, 64 << 20, hostLimitRefuses, &bytes) != hostReadWhole) return false;
    size_t position = 0;
    NamedEntry entry;
    bool damaged = false;
    while (NextNamedEntry(bytes.bytes, bytes.length, &position, &entry, &damaged)) {
        char* value = CopyTextPart((const char*)entry.value, entry.valueLength);
        if (EntryNamed(&entry, "base")) job->base = value;
        else if (EntryNamed(&entry, "home")) job->home = value;
        else if (EntryNamed(&entry, "library")) job->library = value;
        else if (EntryNamed(&entry, "java-version")) job->javaVersion = value;
        else if (EntryNamed(&entry, "application")) job->application = value;
        else if (EntryNamed(&entry, "option")) AppendArg(&job->options, value);
        else free(value);
    }
    FreeByteBuffer(&bytes);
    return !damaged && job->base != NULL && job->home != NULL && job->library != NULL && job->javaVersion != NULL &&
           job->application != NULL;
}

// The application's other archives: those unused for 30 days go, and at
// most keptPerApplication stay, the most recently used.
static void KeepHouse(const char* base, const char* application) {
    char* directory = CopyBeforeLastOf(base, HOST_FILE_SEPARATOR_TEXT);
    ApplicationKeys keys = {directory, application, base, {NULL, 0, 0}, {NULL, 0, 0}};
    HostForEachDirectoryEntry(directory, CollectKey, &keys);
    size_t left = keys.bases.count;
    for (size_t i = 0; i < keys.bases.count; i++) {
        if (keys.ages.items[i] > unusedSeconds) {
            printf("removing %s, unused for %" PRId64 " days\n", keys.bases.items[i], keys.ages.items[i] / 86400);
            RemoveKeyFiles(keys.bases.items[i]);
            keys.ages.items[i] = -1;
            left--;
        }
    }
    // With the new one, keptPerApplication: the oldest others go first.
    while (left + 1 > keptPerApplication) {
        size_t oldest = keys.bases.count;
        for (size_t i = 0; i < keys.bases.count; i++)
            if (keys.ages.items[i] >= 0 && (oldest == keys.bases.count || keys.ages.items[i] > keys.ages.items[oldest]))
                oldest = i;
        printf("removing %s, one archive too many of %s\n", keys.bases.items[oldest], application);
        RemoveKeyFiles(keys.bases.items[oldest]);
        keys.ages.items[oldest] = -1;
        left--;
    }
    FreeApplicationKeys(&keys);
    free(directory);
}

// The builder: waits for the launch to end, takes the key, has the dump
// made by a process of its own, and puts the archive in place.
static int RunBuilder(const char* launchBase) {
    HostAwaitStarter();
    char* jobPath = FormatText("%s.job", launchBase);
    char* classList = FormatText("%s.classlist", launchBase);
    char* temporary = FormatText("%s.tmp", launchBase);
    Job job;
    int status = 1;
    uint64_t archiveSize = 0;
    if (!ReadJob(jobPath, &job)) {
        printf("the job %s cannot be read\n", jobPath);
    } else {
        char* lockPath = KeyFile(job.base, "lock");
        HostFileLock* lock = HostTryLock(lockPath);
        free(lockPath);
        if (lock == NULL) {
            printf("another builder holds %s\n", job.base);
            status = 0;
        } else if (CheckArchive(job.base, &archiveSize) == archiveSound) {
            printf("the archive of %s is there already\n", job.base);
            status = 0;
        } else {
            int dumped = HostRunSelf(dumpVariable, jobPath);
            HostFileIdentity identity;
            memset(&identity, 0, sizeof identity);
            char* archive = KeyFile(job.base, "jsa");
            char* sizeRecord = KeyFile(job.base, "size");
            if (dumped == 0 && HostIdentifyFile(temporary, &identity) && HostRenameFile(temporary, archive)) {
                char* record = FormatText("%" PRIu64 "\n%s\n", identity.size, job.application);
                if (HostWriteFileWhole(sizeRecord, record, strlen(record))) {
                    printf("archive %s made, %" PRIu64 " bytes\n", archive, identity.size);
                    KeepHouse(job.base, job.application);
                    status = 0;
                } else {
                    HostDeleteFile(archive);
                }
                free(record);
            } else {
                printf("the dump ended with status %d and no archive\n", dumped);
                HostDeleteFile(temporary);
            }
            free(identity.realPath);
            free(sizeRecord);
            free(archive);
        }
        if (lock != NULL) HostReleaseLock(lock);
    }
    HostDeleteFile(classList);
    HostDeleteFile(jobPath);
    // A builder that made the archive leaves no log, and removes it last of
    // all, so that an archive without a log is a builder done with every
    // file of its own; a failed one's log stays, and keeps the next
    // launches from trying again for a day.
    if (status == 0 && job.base != NULL) {
        char* log = KeyFile(job.base, "log");
        HostDeleteFile(log);
        free(log);
    }
    free(temporary);
    free(classList);
    free(jobPath);
    return status;
}

// The dump: a VM created only to write the archive from the class list,
// in a process of its own (the VM of Java 17 ends the process inside the
// creation call).
static int RunDump(const char* jobPath) {
    Job job;
    if (!ReadJob(jobPath, &job)) return 1;
    char* stem = CopyTextPart(jobPath, strlen(jobPath) - 4);  // less ".job"
    VmOptionList list = {};
    for (int i = 0; i < job.options.count; i++) AppendVmOption(&list, job.options.items[i], NULL);
    AppendVmOption(&list, (char*)"-Xshare:dump", NULL);
    AppendVmOption(&list, FormatText("-XX:SharedClassListFile=%s.classlist", stem), NULL);
    AppendVmOption(&list, FormatText("-XX:SharedArchiveFile=%s.tmp", stem), NULL);
    if (VersionAtLeast(job.javaVersion, "24")) AppendVmOption(&list, (char*)"-XX:+AOTClassLinking", NULL);
    for (int i = 0; i < list.count; i++) printf("dump option %d: %s\n", i, list.options[i].optionString);
    // The VM library loads as the launch loaded it, its C runtime first.
    void* library = LoadVmLibrary(job.home, job.library);
    VmEntryPoints entryPoints = {NULL, NULL};
    if (library != NULL) entryPoints.createVm = (CreateJavaVMFunction)HostFindSymbol(library, "JNI_CreateJavaVM");
    if (entryPoints.createVm == NULL) {
        const char* text = NULL;
        if (library == NULL) HostLoadError(&text);
        printf("the VM library %s cannot be loaded: %s\n", job.library,
               text != NULL ? text : "it exports no JNI_CreateJavaVM");
        return 1;
    }
    JavaVM* vm = NULL;
    JNIEnv* env = NULL;
    bool created = InitializeJVM(&vm, &env, &entryPoints, &list);
    printf("the dump's VM was %s\n", created ? "created" : "not created");
    return created ? 0 : 1;
}

bool RunClassDataMode(int* status) {
    const char* dump = getenv(dumpVariable);
    if (dump != NULL) {
        *status = RunDump(dump);
        return true;
    }
    const char* builder = getenv(builderVariable);
    if (builder != NULL) {
        *status = RunBuilder(builder);
        return true;
    }
    return false;
}
