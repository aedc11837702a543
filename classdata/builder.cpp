// The builder (it waits for the launch that started it to end, has the
// dump make the archive, and puts it in place with its record) and the
// dump (a VM created only to write the archive, in a process of its own:
// the VM of Java 17 ends the process inside the creation call).
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "jar/jarread.h"
#include "classdata/classdata.h"
#include "classdata/job.h"
#include "classdata/key.h"
#include "classdata/store.h"
#include "jar/manifest.h"
#include "platform/cachehost.h"
#include "platform/host.h"
#include "runtime/version.h"
#include "services/launchlog.h"

// Archives of an application not used for 30 days go, and at most 5 stay.
static const int64_t unusedSeconds = 30 * 24 * 60 * 60;
enum { keptPerApplication = 5 };

// The most jars the record follows through manifests.
enum { maxRecordedJars = 100000 };

static const char* const classPathPrefix = "-Djava.class.path=";

// ---- The jars the class path's manifests name -------------------------------

// A Class-Path value's URL as a path: relative to the jar's folder unless
// it is a file: URL of its own; %XX escapes decoded. NULL for what names no
// local file.
static char* ClassPathUrlToPath(const char* url, size_t length, const char* jarPath) {
    TextBuffer decoded = {NULL, 0, 0};
    for (size_t i = 0; i < length; i++) {
        char c = url[i];
        if (c == '%' && i + 2 < length) {
            char hex[3] = {url[i + 1], url[i + 2], '\0'};
            char* end = NULL;
            long value = strtol(hex, &end, 16);
            if (end == hex + 2 && value > 0) {
                AppendChar(&decoded, (char)value);
                i += 2;
                continue;
            }
        }
        AppendChar(&decoded, c == '/' ? HOST_FILE_SEPARATOR : c);
    }
    if (decoded.text == NULL) return NULL;
    char* path = NULL;
    if (TextBegins(url, "file:")) {
        // file:/a/b and file:///a/b: the path after the scheme.
        const char* rest = decoded.text + 5;
        while (rest[0] == HOST_FILE_SEPARATOR && rest[1] == HOST_FILE_SEPARATOR) rest++;
        path = CopyText(rest);
    } else if (strchr(url, ':') == NULL || (length > 1 && url[1] == ':')) {
        char* folder = PathFolder(jarPath, HOST_FILE_SEPARATORS);
        path = folder != NULL && folder[0] != '\0' ? FormatText("%s" HOST_FILE_SEPARATOR_TEXT "%s", folder, decoded.text)
                                 : CopyText(decoded.text);
        free(folder);
    }
    free(decoded.text);
    return path;
}

// Appends to jars every jar the manifest of the jar at path names in its
// Class-Path, each once, and those their manifests name in turn, as the VM
// follows them.
static void FollowClassPath(const char* path, ArgList* jars) {
    TextBuffer manifest = {NULL, 0, 0};
    JarEntryRead result = jarDamaged;
    if (!ReadJarFileManifest(path, &manifest, &result) || result != jarEntryRead) {
        free(manifest.text);
        return;
    }
    char* value = FindManifestAttribute(manifest.text, manifest.length, "Class-Path");
    free(manifest.text);
    if (value == NULL) return;
    for (const char* p = value; *p != '\0';) {
        while (*p == ' ') p++;
        const char* end = p;
        while (*end != '\0' && *end != ' ') end++;
        char* named = end > p ? ClassPathUrlToPath(p, (size_t)(end - p), path) : NULL;
        bool known = named == NULL;
        for (int i = 0; !known && i < jars->count; i++) known = strcmp(jars->items[i], named) == 0;
        if (!known && jars->count < maxRecordedJars) {
            AppendArg(jars, named);
            FollowClassPath(named, jars);
        } else {
            free(named);
        }
        p = end;
    }
    free(value);
}

// The jars named by the manifests of the class path's jars, and their
// identities now, for the record.
static void RecordClassPathJars(const ClassDataJob* job, ArchiveRecord* record) {
    const char* classPath = NULL;
    for (int i = 0; i < job->options.count; i++)
        if (TextBegins(job->options.items[i], classPathPrefix)) classPath = job->options.items[i] + strlen(classPathPrefix);
    if (classPath == NULL || classPath[0] == '\0') return;
    ArgList elements = {NULL, 0, 0};
    SplitPathElements(classPath, &elements);
    for (int i = 0; i < elements.count; i++) FollowClassPath(elements.items[i], &record->jars);
    FreeArgList(&elements);
    for (int i = 0; i < record->jars.count; i++) {
        HostFileIdentity identity;
        memset(&identity, 0, sizeof identity);
        bool there = HostIdentifyFile(record->jars.items[i], &identity);
        AppendArg(&record->identities, IdentityText(there ? &identity : NULL));
        free(identity.realPath);
    }
}

// ---- Housekeeping -----------------------------------------------------------

static void PrintRemoved(const char* name) {
    printf("removing %s, left by a builder that no longer runs\n", name);
}

// The application's other archives: those unused for 30 days go, and at
// most keptPerApplication stay, the most recently used; what builders that
// no longer run left goes too.
static void KeepHouse(HostDirectory* directory, const char* key, const char* application) {
    ApplicationKeys found;
    FindApplicationKeys(directory, application, key, &found);
    int count = found.keys.count;
    bool* removed = (bool*)AllocOrExit(sizeof(bool) * (size_t)(count > 0 ? count : 1));
    int left = count;
    for (int i = 0; i < count; i++) {
        removed[i] = found.ages.items[i] > unusedSeconds;
        if (removed[i]) {
            printf("removing %s, unused for %" PRId64 " days\n", found.keys.items[i], found.ages.items[i] / 86400);
            RemoveKeyFiles(directory, found.keys.items[i]);
            left--;
        }
    }
    // With the new one, keptPerApplication: the oldest others go first.
    while (left + 1 > keptPerApplication) {
        int oldest = -1;
        for (int i = 0; i < count; i++)
            if (!removed[i] && (oldest < 0 || found.ages.items[i] > found.ages.items[oldest])) oldest = i;
        if (oldest < 0) break;
        printf("removing %s, one archive too many of %s\n", found.keys.items[oldest], application);
        RemoveKeyFiles(directory, found.keys.items[oldest]);
        removed[oldest] = true;
        left--;
    }
    free(removed);
    FreeApplicationKeys(&found);
    RemoveLeftovers(directory, key, application, false, PrintRemoved);
}

// ---- The builder ------------------------------------------------------------

// Has the dump write the archive, seals it and writes its record. The
// process's status; *cleared when the cache was cleared meanwhile (the
// builder's log is gone: a log of that name may be another builder's).
static int BuildArchive(HostDirectory* directory, const ClassDataJob* job, bool* cleared) {
    HostKeptFile* kept = NULL;
    char* why = NULL;
    if (CheckArchive(directory, job->key, &kept, &why) == archiveSound) {
        printf("the archive of %s is there already\n", job->key);
        HostCloseKeptFile(kept);
        return 0;
    }
    free(why);
    ByteBuffer bytes = {NULL, 0, 0};
    WriteClassDataJob(job, &bytes);
    int dumped = HostRunSelf(classDataDumpVariable, classDataRemovedVariables, directory, bytes.bytes, bytes.length);
    FreeByteBuffer(&bytes);
    char* temporary = KeyFile(job->launch, "tmp");
    char* archive = KeyFile(job->key, "jsa");
    int status = 1;
    HostFileIdentity identity;
    memset(&identity, 0, sizeof identity);
    if (HostOutputRemoved()) {
        // The cache was cleared while the dump ran.
        printf("the cache was cleared meanwhile: the archive is dropped\n");
        *cleared = true;
        status = 0;
    } else if (dumped != 0 || !HostSealFileIn(directory, temporary, archive, &identity)) {
        printf("the dump ended with status %d and no archive\n", dumped);
    } else {
        ArchiveRecord record;
        memset(&record, 0, sizeof record);
        record.size = identity.size;
        record.application = job->application;
        record.identity = IdentityText(&identity);
        RecordClassPathJars(job, &record);
        ByteBuffer recordBytes = {NULL, 0, 0};
        WriteArchiveRecord(&record, &recordBytes);
        char* recordName = KeyFile(job->key, "size");
        if (HostWriteFileIn(directory, recordName, recordBytes.bytes, recordBytes.length)) {
            printf("archive %s made, %" PRIu64 " bytes, %d jars of manifests recorded\n", archive, identity.size,
                   record.jars.count);
            KeepHouse(directory, job->key, job->application);
            status = 0;
        } else {
            HostDeleteFileIn(directory, archive);
        }
        free(recordName);
        FreeByteBuffer(&recordBytes);
        free(record.identity);
        FreeArgList(&record.jars);
        FreeArgList(&record.identities);
    }
    HostDeleteFileIn(directory, temporary);
    free(archive);
    free(temporary);
    return status;
}

// The job and the folder the parent gave; false for a process the
// environment alone put in a mode, or a job that cannot be read.
static bool ReceiveJob(ClassDataJob* job, HostDirectory** directory) {
    ByteBuffer bytes = {NULL, 0, 0};
    bool received = HostReceiveJob(&bytes, directory) && ReadClassDataJob(bytes.bytes, bytes.length, job);
    FreeByteBuffer(&bytes);
    return received;
}

// The builder: its job from the launch that started it, which it waits
// for to end.
static int RunBuilder(void) {
    ClassDataJob job;
    HostDirectory* directory = NULL;
    if (!ReceiveJob(&job, &directory)) return 1;
    HostAwaitStarter();
    bool cleared = false;
    int status = BuildArchive(directory, &job, &cleared);
    char* classList = KeyFile(job.launch, "classlist");
    HostDeleteFileIn(directory, classList);
    free(classList);
    // A builder that made the archive leaves no log, and removes it last of
    // all, so that an archive without a log is a builder done with every
    // file of its own; a failed one's log stays, and keeps the next
    // launches from trying again for a day.
    if (status == 0 && !cleared) {
        char* log = KeyFile(job.key, "log");
        HostDeleteFileIn(directory, log);
        free(log);
    }
    return status;
}

// ---- The dump ---------------------------------------------------------------

static int RunDump(void) {
    ClassDataJob job;
    HostDirectory* directory = NULL;
    if (!ReceiveJob(&job, &directory)) return 1;
    VmOptionList list = {};
    for (int i = 0; i < job.options.count; i++) AppendVmOption(&list, job.options.items[i], NULL);
    char* classList = KeyFile(job.launch, "classlist");
    char* temporary = KeyFile(job.launch, "tmp");
    AppendVmOption(&list, (char*)"-Xshare:dump", NULL);
    AppendVmOption(&list, FormatText("-XX:SharedClassListFile=%s", HostPathInForVm(directory, classList)), NULL);
    AppendVmOption(&list, FormatText("-XX:SharedArchiveFile=%s", HostPathInForVm(directory, temporary)), NULL);
    if (VersionAtLeast(job.javaVersion, "24")) AppendVmOption(&list, (char*)"-XX:+AOTClassLinking", NULL);
    // The log may be read by others than the user who set a secret: the
    // options are shown as the launch log shows them.
    for (int i = 0; i < list.count; i++) printf("dump option %d: %s\n", i, MaskedOption(list.options[i].optionString));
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
    if (getenv(classDataDumpVariable) != NULL) {
        *status = RunDump();
        return true;
    }
    if (getenv(classDataBuilderVariable) != NULL) {
        *status = RunBuilder();
        return true;
    }
    return false;
}
