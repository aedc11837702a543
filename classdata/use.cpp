// The launch's side of the class-data cache: use the key's archive, train
// it, or clear the application's archives.
#include <inttypes.h>
#include <stdlib.h>
#include <string.h>

#include "classdata/classdata.h"
#include "classdata/job.h"
#include "classdata/key.h"
#include "classdata/store.h"
#include "platform/cachehost.h"
#include "platform/host.h"
#include "services/launchlog.h"
#include "services/report.h"

const char* const classDataBuilderVariable = "JPIF_CLASS_DATA_BUILDER";
const char* const classDataDumpVariable = "JPIF_CLASS_DATA_DUMP";

// What the builder and the dump run without: the options the VM would
// read of its own (the dump gets those that shape the archive as options
// from its job), and the modes' own variables.
const char* const classDataRemovedVariables[] = {"JAVA_TOOL_OPTIONS",        "_JAVA_OPTIONS",
                                                 "JDK_JAVA_OPTIONS",         "JPIF_CLASS_DATA_BUILDER",
                                                 "JPIF_CLASS_DATA_DUMP",     NULL};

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

// Starts the training: a class list the VM writes during this launch, and
// a builder that makes the archive from it once the launch has ended. The
// folder stays open for the whole launch: the VM writes the class list
// through it.
static void Train(const ClassDataLaunch* launch, HostDirectory* directory, const char* key, const char* application,
                  VmOptionList* list) {
    char* log = KeyFile(key, "log");
    // A builder's log stays while it works and when it failed: such a key
    // is trained again only after a day.
    int64_t age = 0;
    if (HostFileAgeIn(directory, log, &age)) {
        if (age < retrySeconds) {
            NotUsed(FormatText("a builder of this key runs, or failed less than a day ago (%s" HOST_FILE_SEPARATOR_TEXT
                               "%s)",
                               HostDirectoryPath(directory), log));
            free(log);
            return;
        }
        HostDeleteFileIn(directory, log);
    }
    // Of two launches at once, the one that makes the log trains. Its
    // first line names the application, for housekeeping and for a clear.
    char* first = FormatText("application %s\n", application);
    bool made = HostCreateFileIn(directory, log, first, strlen(first));
    free(first);
    if (!made) {
        NotUsed(HostFileAgeIn(directory, log, &age)
                    ? "another launch trains this key"
                    : FormatText("the directory of %s" HOST_FILE_SEPARATOR_TEXT "%s cannot be written to",
                                 HostDirectoryPath(directory), log));
        free(log);
        return;
    }
    // The lock is held by this launch and then by its builder, until the
    // archive is in place or the builder gave up.
    char* lockName = KeyFile(key, "lock");
    HostFileLock* lock = HostTryLockIn(directory, lockName);
    free(lockName);
    if (lock == NULL) {
        HostDeleteFileIn(directory, log);
        NotUsed("a builder holds the key");
        free(log);
        return;
    }
    char* launchName = FormatText("%s.%lu", key, HostProcessId());
    char* classList = KeyFile(launchName, "classlist");
    ClassDataJob job;
    memset(&job, 0, sizeof job);
    job.key = (char*)key;
    job.launch = launchName;
    job.application = (char*)application;
    job.home = (char*)launch->jreHome;
    job.library = (char*)launch->vmLibraryPath;
    job.javaVersion = launch->release->javaVersion;
    DumpOptions(list, &job.options);
    ByteBuffer bytes = {NULL, 0, 0};
    WriteClassDataJob(&job, &bytes);
    unsigned long builder = 0;
    bool started = HostCreateFileIn(directory, classList, "", 0) &&
                   HostStartBuilder(classDataBuilderVariable, classDataRemovedVariables, directory, log, lock,
                                    bytes.bytes, bytes.length, &builder);
    if (!started) {
        HostDeleteFileIn(directory, classList);
        HostDeleteFileIn(directory, log);
        HostReleaseLock(lock);
        NotUsed(FormatText("the class list and the builder cannot be set up in %s", HostDirectoryPath(directory)));
    } else {
        AppendVmOption(list, FormatText("-XX:DumpLoadedClassList=%s", HostPathInForVm(directory, classList)), NULL);
        LogLine("class-data cache: training started: builder %lu, class list %s" HOST_FILE_SEPARATOR_TEXT "%s",
                builder, HostDirectoryPath(directory), classList);
    }
    FreeByteBuffer(&bytes);
    FreeArgList(&job.options);
    free(classList);
    free(launchName);
    free(log);
}

static void LogRemoved(const char* name) {
    LogLine("class-data cache: removed %s, left by a builder", name);
}

// Removes the application's archives, whatever their keys, and the logs
// of its builders (a running one then drops its archive).
static void ClearApplication(HostDirectory* directory, const char* application, const char* shown) {
    ApplicationKeys found;
    FindApplicationKeys(directory, application, NULL, &found);
    for (int i = 0; i < found.keys.count; i++) RemoveKeyFiles(directory, found.keys.items[i]);
    RemoveLeftovers(directory, NULL, application, true, LogRemoved);
    LogLine("class-data cache: cleared: %lu archives of %s removed", (unsigned long)found.keys.count, shown);
    FreeApplicationKeys(&found);
}

void UseClassDataCache(const ClassDataLaunch* launch, VmOptionList* list) {
    if (launch->request == classDataNotAsked) return;
    const char* why = ClassDataRefusal(launch, list);
    if (why != NULL) {
        NotUsed(why);
        return;
    }
    char* path = NULL;
    char* refusal = NULL;
    HostDirectory* directory = HostOpenCacheDirectory(CACHE_NAME, &path, &refusal);
    if (directory == NULL) {
        NotUsed(refusal);
        return;
    }
    char* application = ApplicationIdentity(launch);
    if (launch->request == classDataCleared) {
        ClearApplication(directory, application, launch->application);
        return;
    }
    char* key = LaunchKey(launch, list, &why);
    if (key == NULL) {
        NotUsed(why);
        return;
    }
    char* archive = FormatText("%s" HOST_FILE_SEPARATOR_TEXT "%s.jsa", path, key);
    HostKeptFile* kept = NULL;
    char* difference = NULL;
    switch (CheckArchive(directory, key, &kept, &difference)) {
        case archiveSound: {
            // The VM maps the very file whose identity was checked.
            AddArchiveOptions(list, HostKeptFilePath(kept), launch->release);
            char* record = KeyFile(key, "size");
            HostTouchFileIn(directory, record);
            free(record);
            LogLine("class-data cache: archive %s used", archive);
            break;
        }
        case archiveUnsound: {
            // Only an archive as its builder recorded it is handed to the
            // VM: a changed, cut or foreign one is removed and made again.
            LogLine("class-data cache: archive %s %s: removed", archive, difference);
            char* name = KeyFile(key, "jsa");
            HostDeleteFileIn(directory, name);
            free(name);
            name = KeyFile(key, "size");
            HostDeleteFileIn(directory, name);
            free(name);
            Train(launch, directory, key, application, list);
            break;
        }
        case archiveMissing:
            Train(launch, directory, key, application, list);
            break;
    }
    free(difference);
    free(archive);
    free(key);
    free(application);
    free(path);
}
