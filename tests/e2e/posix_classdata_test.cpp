// The class-data cache on Linux, with the machine's real runtimes: a jpif
// row --class-data-cache trains an archive on the first launch (a class
// list, then a detached builder once the launch has ended) and maps it from
// the second on, keyed on what the VM's own check misses. Whatever befalls
// the cache, the application's streams and status stay those of a launch
// without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "../support/zipwriter.h"
#include "posix_rig.h"

namespace {

// Serves as user id and as group id. Giving files to it with chown, or launching as it, takes
// root, which is why the cases that use it ask geteuid() first.
const int kNobody = 65534;

// Both greetings are 30 bytes long and must stay equal in length: the constant in the class file
// carries its own byte count, and the rebuilt-jar test needs a jar of unchanged size.
const char kFirstGreeting[] = "greetings from the first build";
const char kOtherGreeting[] = "greetings from the other build";

const char kFirstDependency[] = "dependency of the first build";
const char kOtherDependency[] = "dependency of the other build";

// A class file of the cache application's, its text first replaced by
// replacement (of the same length).
std::string CacheClass(const std::string& name, const std::string& first, const std::string& replacement) {
    std::string bytes = ReadFile(JavaFixture("cache-classes/" + name));
    size_t at = bytes.find(first);
    if (at == std::string::npos) throw std::runtime_error("the text is not in " + name);
    bytes.replace(at, replacement.size(), replacement);
    return bytes;
}

// A jar of entries, stored (so that a class rewritten with a text of the
// same length leaves its size alone).
std::string StoredJar(std::vector<ZipEntry> entries) {
    for (ZipEntry& entry : entries) entry.method = 0;
    return BuildZip(entries).bytes;
}

// The cache application's jar, its greeting replaced by greeting, its
// manifest given the attribute lines manifestLines.
std::string CacheJarBytes(const std::string& greeting = kFirstGreeting, const std::string& manifestLines = "") {
    return StoredJar({
        {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMain-Class: cache.App\r\n" + manifestLines},
        {"cache/App.class", ReadFile(JavaFixture("cache-classes/cache/App.class"))},
        {"cache/Text.class", CacheClass("cache/Text.class", kFirstGreeting, greeting)},
    });
}

// The jar the application's "dep" run needs, its version text replaced by
// version.
std::string DependencyJarBytes(const std::string& version) {
    return StoredJar({
        {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"},
        {"dep/Version.class", CacheClass("dep/Version.class", kFirstDependency, version)},
    });
}

// One application in a test directory: the launcher twice, "tool" with
// the cache's row and "plain" without it, both running app.jar on the
// runtime home, with the cache under dir/cache.
struct CacheApp {
    std::string dir;
    std::string tool;
    std::string plain;
    std::string jar;
    // RunApp passes it on unless the caller's env names a cache home of its own.
    std::string cacheRoot;  // XDG_CACHE_HOME
    // Only the launcher, or a test that prepares a state of its own, makes this directory. Tests
    // can therefore check its mode, or that a refused launch never made it.
    std::string cache;      // the launcher's own directory in it
};

CacheApp NewCacheApp(const std::string& tag, const std::string& home, const std::vector<std::string>& extraRows = {},
                     const std::string& cacheRow = "--class-data-cache") {
    CacheApp app;
    app.dir = Real(NewTestDir(tag));
    app.tool = InstallLauncher(app.dir, "tool");
    app.plain = InstallLauncher(app.dir, "plain");
    app.jar = app.dir + "/app.jar";
    WriteFile(app.jar, CacheJarBytes());
    std::vector<std::string> rows = {home};
    // "<dir>" in a row stands for the application's directory.
    for (std::string row : extraRows) {
        for (size_t at; (at = row.find("<dir>")) != std::string::npos;) row.replace(at, 5, app.dir);
        rows.push_back(row);
    }
    std::vector<std::string> plainRows = rows;
    rows.push_back(cacheRow);
    for (const std::string& row : {std::string("-jar"), app.jar}) {
        rows.push_back(row);
        plainRows.push_back(row);
    }
    WriteJpif(app.dir + "/tool.jpif", rows);
    WriteJpif(app.dir + "/plain.jpif", plainRows);
    app.cacheRoot = app.dir + "/cache";
    MakeDir(app.cacheRoot);
    app.cache = app.cacheRoot + "/java-launcher";
    return app;
}

// A launch of the application and what its launch log said.
struct CacheRun {
    ProcessResult result;
    std::string log;
};

// A new launch log's path in dir.
std::string NewLogPath(const std::string& dir) {
    static std::atomic<int> runs{0};
    return dir + "/launch-" + std::to_string(++runs) + ".log";
}

// The launch of spec with its launch log at log.
CacheRun RunLogged(LaunchSpec spec, const std::string& log) {
    spec.env.push_back({"JPIF_LAUNCHER_LOG", log});
    CacheRun run;
    run.result = Launch(spec);
    if (access(log.c_str(), F_OK) == 0) run.log = ReadFile(log);
    return run;
}

CacheRun RunApp(const CacheApp& app, const std::string& program, const std::vector<std::string>& args,
                std::vector<std::pair<std::string, std::string>> env = {}) {
    bool rootGiven = false;
    for (const auto& variable : env) rootGiven = rootGiven || variable.first == "XDG_CACHE_HOME";
    if (!rootGiven) env.push_back({"XDG_CACHE_HOME", app.cacheRoot});
    LaunchSpec spec;
    spec.program = program;
    spec.args = args;
    spec.env = env;
    return RunLogged(spec, NewLogPath(app.dir));
}

// Takes the launch without the cache as the yardstick. The checks are not fatal, so one run
// reports every stream that differs.
void ExpectSameAsPlain(const ProcessResult& plain, const CacheRun& run) {
    EXPECT_EQ(plain.out, run.result.out);
    EXPECT_EQ(plain.err, run.result.err);
    EXPECT_EQ(plain.status, run.result.status);
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The launch log's line about the cache, without its process id and time.
std::string CacheLine(const std::string& log) {
    // Only the first such line is returned. A launch that may log several, such as a removal and
    // then a training, is checked against the whole log instead. If the line has no newline at its
    // end, substr stops at the end of the log.
    size_t at = log.find("class-data cache: ");
    if (at == std::string::npos) return "<none>";
    return log.substr(at, log.find('\n', at) - at);
}

// The key a training launch named in its log ("<key>.<pid>.classlist").
std::string TrainedKey(const std::string& log) {
    // An empty answer means that the launch did not train. The search for the path starts at the
    // training message, so a path in an earlier line is not taken for the key:
    // ".../java-launcher/ab12.4711.classlist" gives "ab12", the part before the first dot.
    size_t at = log.find("class-data cache: training started");
    if (at == std::string::npos) return "";
    size_t list = log.find("/java-launcher/", at);
    if (list == std::string::npos) return "";
    list += strlen("/java-launcher/");
    return log.substr(list, log.find('.', list) - list);
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Waits (bounded) for the builder of key to put its archive and record in
// place and leave; true when it did.
bool WaitForArchive(const CacheApp& app, const std::string& key) {
    // Looks 1200 times, 100 ms apart, so it gives up after about two minutes. Both conditions
    // count: the retry test deletes an archive but not its record, and a leftover .size would meet
    // the first one at once. The builder's log has to be gone too.
    std::string base = app.cache + "/" + key;
    for (int i = 0; i < 1200; i++) {
        if (Exists(base + ".size") && !Exists(base + ".log")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A log still there after the wait is the best hint at what went wrong, so it goes into the
    // test's output.
    if (Exists(base + ".log")) std::cout << "builder's log:\n" << ReadFile(base + ".log");
    return false;
}

// The number of entries of dir whose names hold part.
int CountNamed(const std::string& dir, const std::string& part) {
    // A directory that cannot be opened counts as 0, so a cache that was never made passes for one
    // without leftovers.
    int count = 0;
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr) return 0;
    while (struct dirent* entry = readdir(listing))
        if (std::string(entry->d_name).find(part) != std::string::npos) count++;
    closedir(listing);
    return count;
}

// Waits (bounded) until no builder of key runs in the cache folder: the
// key's lock is free and no class list is left.
void WaitForBuilderIn(const std::string& folder, const std::string& key) {
    std::string lock = folder + "/" + key + ".lock";
    for (int i = 0; i < 1200; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int fd = open(lock.c_str(), O_RDONLY);
        if (fd < 0) continue;
        bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        if (free && CountNamed(folder, ".classlist") == 0) return;
    }
    ADD_FAILURE() << "the builder of " << key << " did not end";
}

void WaitForBuilderToEnd(const CacheApp& app, const std::string& key) {
    WaitForBuilderIn(app.cache, key);
}

// The option lines of a traced launch's VM creation, the last count.
std::string LastOptions(const std::string& trace, int count) {
    std::vector<std::string> lines;
    for (size_t at = 0; (at = trace.find("    option[", at)) != std::string::npos;) {
        size_t end = trace.find('\n', at);
        size_t quote = trace.find('\'', at);
        // Takes what stands between the first quote and the line's last character, the closing
        // quote. With the quote at 16 and the newline at 30, 12 characters from 17 on are taken
        // and the quote at 29 is left out. A quote inside the option survives.
        lines.push_back(trace.substr(quote + 1, end - quote - 2));
        at = end;
    }
    std::string last;
    // With 12 options and a count of 4 the loop starts at 8. With fewer options than count it
    // starts at 0, since the unsigned subtraction would wrap around.
    for (size_t i = lines.size() >= (size_t)count ? lines.size() - count : 0; i < lines.size(); i++)
        last += lines[i] + "\n";
    return last;
}

// text with the number of each "/proc/self/fd/<number>" made "<n>".
std::string MaskDescriptors(std::string text) {
    const std::string prefix = "/proc/self/fd/";
    for (size_t at = 0; (at = text.find(prefix, at)) != std::string::npos;) {
        at += prefix.size();
        size_t end = at;
        while (end < text.size() && isdigit((unsigned char)text[end])) end++;
        if (end > at) text.replace(at, end - at, "<n>");
    }
    return text;
}

// The names are more than labels: the training test compares them with "Temurin 25" to decide
// which options to expect.
std::vector<std::pair<std::string, std::string>> Runtimes() {
    std::vector<std::pair<std::string, std::string>> runtimes = {{"JDK 17", JdkHome()}};
    if (!Temurin25Home().empty())
        runtimes.push_back({"Temurin 25", Temurin25Home()});
    else
        std::cout << "Temurin 25 is not installed on this machine: its runs are left out\n";
    return runtimes;
}

// The identity of the application that exe running -jar jar is, as the
// records name it.
std::string ApplicationOf(const std::string& exe, const std::string& jar) {
    return Real(exe) + " -jar " + Real(jar);
}

// A named entry of a record: the name's length byte, the name, the
// value's length (4 bytes, little-endian), the value.
std::string NamedEntry(const std::string& name, const std::string& value) {
    std::string entry(1, (char)name.size());
    entry += name;
    uint32_t length = (uint32_t)value.size();
    for (int i = 0; i < 4; i++) entry += (char)((length >> (8 * i)) & 0xff);
    return entry + value;
}

// Sets the modification time of path to now and seconds (a day ago:
// -86400).
void DateFile(const std::string& path, long seconds) {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += seconds;
    times[1] = times[0];
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("cannot date " + path);
}

// A made-up archive of application under key in the cache folder: what
// housekeeping counts (its record holds the size and the application
// alone, so no launch could use it), its record dated now and seconds.
void PutFakeArchive(const std::string& folder, const std::string& key, const std::string& application,
                    long seconds) {
    WriteFile(folder + "/" + key + ".jsa", "archive");
    WriteFile(folder + "/" + key + ".size", NamedEntry("size", "7") + NamedEntry("application", application));
    DateFile(folder + "/" + key + ".size", seconds);
}

// Takes a key's archive in place: a first launch, and its builder.
std::string TrainedArchive(const CacheApp& app) {
    // Uses EXPECT rather than ASSERT because gtest's fatal checks need a function that returns
    // void. The key comes back even after a failure, so callers see it in their own checks.
    CacheRun first = RunApp(app, app.tool, {"train"});
    std::string key = TrainedKey(first.log);
    EXPECT_NE("", key) << first.log;
    EXPECT_TRUE(WaitForArchive(app, key));
    return key;
}

// The launch after the key's archive was changed in place: it runs as a
// plain launch would, removes the archive and trains it again; the launch
// after the builder uses the new one.
void ExpectRemovedAndMadeAgain(const CacheApp& app, const ProcessResult& plain, const std::vector<std::string>& args,
                               const std::string& key) {
    CacheRun run = RunApp(app, app.tool, args);
    ExpectSameAsPlain(plain, run);
    EXPECT_TRUE(Has(run.log, "does not match its record: removed")) << run.log;
    EXPECT_EQ(key, TrainedKey(run.log)) << run.log;
    ASSERT_TRUE(WaitForArchive(app, key));
    CacheRun again = RunApp(app, app.tool, args);
    ExpectSameAsPlain(plain, again);
    EXPECT_EQ("class-data cache: archive " + app.cache + "/" + key + ".jsa used", CacheLine(again.log));
}



// Waits (bounded) until the launch log at log tells of the cache, and
// returns that log (empty when it never did).
std::string WaitForCacheLine(const std::string& log) {
    for (int i = 0; i < 1200; i++) {
        if (Exists(log)) {
            std::string text = ReadFile(log);
            if (Has(text, "class-data cache: ")) return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

// The process id a launch log's lines begin with.
std::string LoggedProcess(const std::string& log) {
    return log.substr(0, log.find(' '));
}

// A launch as user (0: root) with the cache's variables of env, in the
// application's directory.
LaunchSpec LaunchAs(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& env, int user) {
    LaunchSpec spec;
    spec.program = program;
    spec.args = args;
    spec.env = env;
    if (user != 0) {
        spec.runAsUser = user;
        spec.runAsGroup = user;
    }
    return spec;
}

// Makes dir (mode, owned by user) and returns it.
std::string MakeOwnedDir(const std::string& dir, int user, mode_t mode) {
    MakeDir(dir);
    if (chown(dir.c_str(), user, user) != 0 || chmod(dir.c_str(), mode) != 0)
        throw std::runtime_error("cannot give " + dir + " its owner and mode");
    return dir;
}

// Gives path the bytes, keeping its size (bytes must be as long) and its
// modification time: in place, or as a new file renamed onto the name.
void ReplaceKeepingSizeAndTime(const std::string& path, const std::string& bytes, bool renamedOver) {
    struct stat before;
    if (stat(path.c_str(), &before) != 0 || (size_t)before.st_size != bytes.size())
        throw std::runtime_error("the new bytes of " + path + " are not of its size");
    std::string written = renamedOver ? path + ".new" : path;
    WriteFile(written, bytes);
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    if (utimensat(AT_FDCWD, written.c_str(), times, 0) != 0) throw std::runtime_error("cannot date " + written);
    if (renamedOver && rename(written.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot rename onto " + path);
    struct stat after;
    if (stat(path.c_str(), &after) != 0 || after.st_size != before.st_size ||
        after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        throw std::runtime_error(path + " did not keep its size and time");
}

// Runs the runtime's own java with a clean environment as Launch gives
// one, and env.
ProcessResult RunJava(const std::string& home, const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& env = {}) {
    ProcessSpec spec;
    spec.argv = {home + "/bin/java"};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    spec.clearEnv = true;
    const char* path = getenv("PATH");
    spec.setEnv = {{"PATH", path != nullptr ? path : "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}};
    spec.setEnv.insert(spec.setEnv.end(), env.begin(), env.end());
    return RunProcess(spec);
}

// The VM's log lines with what varies from run to run masked: the uptime
// ("[0.005s]" becomes "[Ns]") and addresses ("0x7f3f..." becomes "0xN").
// In the sanitized build every number: the sanitizers' run-time holds the
// memory where the VM would put its heap, which then lands anywhere, and
// the sizes and modes of its placement vary with it.
std::string MaskVmLog(const std::string& text) {
    std::string masked;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '[' && i + 1 < text.size() && isdigit((unsigned char)text[i + 1])) {
            size_t end = i + 1;
            while (end < text.size() && (isdigit((unsigned char)text[end]) || text[end] == '.')) end++;
            if (end + 1 < text.size() && text[end] == 's' && text[end + 1] == ']') {
                masked += "[Ns]";
                i = end + 2;
                continue;
            }
        }
        if (text.compare(i, 2, "0x") == 0 && i + 2 < text.size() && isxdigit((unsigned char)text[i + 2])) {
            size_t end = i + 2;
            while (end < text.size() && isxdigit((unsigned char)text[end])) end++;
            masked += "0xN";
            i = end;
            continue;
        }
        if (LAUNCHER_SANITIZED && isdigit((unsigned char)text[i])) {
            while (i < text.size() && isdigit((unsigned char)text[i])) i++;
            masked += "N";
            continue;
        }
        masked += text[i++];
    }
    return masked;
}

// The lines of a gc log that tell how the collector was set up ("[gc]"
// and "[gc,init]"), their uptime left out.
std::string CollectorSetUp(const std::string& log) {
    std::string lines;
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        if (Has(line, "[gc] ") || Has(line, "[gc,init] ")) lines += line.substr(line.find("][") + 1) + "\n";
        at = end + 1;
    }
    return lines;
}

// A builder's old job, of the named entries a builder once read from a
// file beside the class list, that has a builder load library as the VM.
std::string ForeignJob(const std::string& folder, const std::string& launch, const std::string& library,
                       const std::string& jar) {
    std::string key = launch.substr(0, launch.find('.'));
    return NamedEntry("base", folder + "/" + key) + NamedEntry("key", key) + NamedEntry("launch", launch) +
           NamedEntry("home", JdkHome()) + NamedEntry("library", library) + NamedEntry("java-version", "17") +
           NamedEntry("application", jar);
}

}  // namespace

TEST(PosixClassDataCache, TheFirstLaunchTrainsAndTheNextOnesMapTheArchive) {
    for (const auto& runtime : Runtimes()) {
        SCOPED_TRACE(runtime.first);
        bool aot = runtime.first == "Temurin 25";
        CacheApp app = NewCacheApp("classdata", runtime.second);
        const std::vector<std::string> args = {"one", "two words"};
        ProcessResult plain = RunApp(app, app.plain, args).result;
        ASSERT_EQ(0, plain.status) << plain.err;
        ASSERT_TRUE(Has(plain.out, kFirstGreeting));

        CacheRun first = RunApp(app, app.tool, args);
        ExpectSameAsPlain(plain, first);
        std::string key = TrainedKey(first.log);
        ASSERT_NE("", key) << first.log;
        EXPECT_EQ(32u, key.size());
        ASSERT_TRUE(WaitForArchive(app, key));
        struct stat status;
        ASSERT_EQ(0, stat(app.cache.c_str(), &status));
        EXPECT_EQ(0700u, status.st_mode & 0777);
        // The class list and the job went with the builder.
        EXPECT_EQ(0, CountNamed(app.cache, ".classlist"));
        EXPECT_EQ(0, CountNamed(app.cache, ".job"));

        std::string archive = app.cache + "/" + key + ".jsa";
        for (int launch = 2; launch <= 3; launch++) {
            SCOPED_TRACE("launch " + std::to_string(launch));
            CacheRun next = RunApp(app, app.tool, args);
            ExpectSameAsPlain(plain, next);
            EXPECT_EQ("class-data cache: archive " + archive + " used", CacheLine(next.log));
        }
        // The trace shows the archive's options, last of all.
        LaunchSpec traced;
        traced.program = app.tool;
        traced.args = args;
        traced.trace = true;
        traced.env = {{"XDG_CACHE_HOME", app.cacheRoot}};
        // The VM maps the archive through the launcher's own open file of
        // it (the descriptor's number aside).
        std::string expected = "-Dsun.java.command=" + app.jar +
                               " one two words\n-XX:SharedArchiveFile=/proc/self/fd/<n>\n-Xshare:auto\n"
                               "-Xlog:cds*=off\n" +
                               (aot ? "-Xlog:aot*=off\n" : "");
        EXPECT_EQ(expected, MaskDescriptors(LastOptions(Launch(traced).out, aot ? 5 : 4)));

        // The VM itself says where the application's classes come from.
        ProcessResult check = RunProcess({{runtime.second + "/bin/java", "-XX:SharedArchiveFile=" + archive,
                                           "-Xshare:on", "-Xlog:class+load", "-jar", app.jar}});
        EXPECT_EQ(0, check.status) << check.err;
        EXPECT_TRUE(Has(check.out, "cache.App source: shared objects file")) << check.out;
        EXPECT_TRUE(Has(check.out, "cache.Text source: shared objects file")) << check.out;
    }
}

TEST(PosixClassDataCache, TheBuilderWaitsForTheLaunchWhicheverWayItEnds) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    // Neither way returns normally from main, yet the archive must still be built afterwards and
    // the status handed on unchanged.
    const std::vector<Case> cases = {
        {"System.exit(5)", {"exit", "5"}},
        {"an exception out of main", {"throw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CacheApp app = NewCacheApp("classdata-end", JdkHome());
        ProcessResult plain = RunApp(app, app.plain, c.args).result;
        // Makes sure that the arguments took effect; a launch that ended with 0 would not test
        // these endings.
        ASSERT_NE(0, plain.status);
        CacheRun first = RunApp(app, app.tool, c.args);
        ExpectSameAsPlain(plain, first);
        std::string key = TrainedKey(first.log);
        ASSERT_NE("", key) << first.log;
        EXPECT_TRUE(WaitForArchive(app, key));
        CacheRun next = RunApp(app, app.tool, c.args);
        ExpectSameAsPlain(plain, next);
        EXPECT_TRUE(Has(CacheLine(next.log), "used")) << next.log;
    }
}

// The VM trusts a jar of the same size and modification time; the key
// does not.
TEST(PosixClassDataCache, AJarRebuiltWithTheSameSizeAndTimeRunsItsNewClasses) {
    // Trains on one jar, then puts another with different classes under the same name, size and
    // times. An archive mapped by those marks alone would bring back the old greeting.
    CacheApp app = NewCacheApp("classdata-rebuilt", JdkHome());
    std::string key = TrainedArchive(app);
    struct stat before;
    ASSERT_EQ(0, stat(app.jar.c_str(), &before));
    std::string rebuilt = CacheJarBytes(kOtherGreeting);
    ASSERT_EQ((size_t)before.st_size, rebuilt.size());
    WriteFile(app.jar, rebuilt);
    // Nanoseconds are carried over as well; restoring whole seconds only would leave a difference
    // that the VM could notice.
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(0, utimensat(AT_FDCWD, app.jar.c_str(), times, 0));
    // Reads the times back, since a file system may store them more coarsely than they were given.
    // The test proves nothing unless the two jars look alike.
    struct stat after;
    ASSERT_EQ(0, stat(app.jar.c_str(), &after));
    ASSERT_EQ(before.st_size, after.st_size);
    ASSERT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    ASSERT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);

    CacheRun run = RunApp(app, app.tool, {"x"});
    EXPECT_EQ(0, run.result.status) << run.result.err;
    EXPECT_TRUE(Has(run.result.out, kOtherGreeting)) << run.result.out;
    std::string newKey = TrainedKey(run.log);
    EXPECT_NE("", newKey) << run.log;
    // The rebuilt jar gets a new key and trains afresh, instead of taking over the first build's
    // archive.
    EXPECT_NE(key, newKey);
    WaitForBuilderToEnd(app, newKey);
}

TEST(PosixClassDataCache, WhatTheKeyHoldsGetsAnArchiveOfItsOwn) {
    CacheApp app = NewCacheApp("classdata-key", JdkHome());
    std::string key = TrainedArchive(app);
    struct Case {
        const char* what;
        // "tool" stands for the launcher that already trained; any other name is installed as a
        // new launcher in the same directory. Empty rows leave the existing jpif as it is.
        std::string tool;  // a launcher beside the first, its own jpif rows
        std::vector<std::string> rows;
        std::vector<std::pair<std::string, std::string>> env;
    };
    // The same runtime under another path, so that only the home differs between the two launches.
    std::string copy = MakeJdkCopy(app.dir + "/jdk-copy", JdkHome());
    const std::vector<Case> cases = {
        {"another VM option", "option", {JdkHome(), "-Dcache.test=1", "--class-data-cache", "-jar", app.jar}, {}},
        {"another runtime home", "copy", {copy, "--class-data-cache", "-jar", app.jar}, {}},
        {"options the VM reads from the environment", "tool", {}, {{"JAVA_TOOL_OPTIONS", "-Dcache.test=2"}}},
        {"the same launch again", "tool", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string tool = c.tool == "tool" ? app.tool : InstallLauncher(app.dir, c.tool);
        if (!c.rows.empty()) WriteJpif(app.dir + "/" + c.tool + ".jpif", c.rows);
        CacheRun run = RunApp(app, tool, {"x"}, c.env);
        // Standard error is not compared here: the VM announces JAVA_TOOL_OPTIONS on it, cache or
        // no cache.
        EXPECT_EQ(0, run.result.status) << run.result.err;
        EXPECT_TRUE(Has(run.result.out, kFirstGreeting));
        // Comes last to show that the launches before it did not disturb the first archive.
        // Training ran with the argument "train" and this launch with "x", so the application's
        // arguments are not part of the key.
        if (std::string(c.what) == "the same launch again") {
            EXPECT_EQ("class-data cache: archive " + app.cache + "/" + key + ".jsa used", CacheLine(run.log));
        } else {
            std::string other = TrainedKey(run.log);
            EXPECT_NE("", other) << run.log;
            EXPECT_NE(key, other);
            WaitForBuilderToEnd(app, other);
        }
    }
}

// Whatever is wrong with the cache, the application prints what it prints
// without it and ends with its own status.
TEST(PosixClassDataCache, NothingAboutTheCacheShowsInTheApplicationsStreamsOrStatus) {
    const std::vector<std::string> args = {"exit", "7"};
    {
        SCOPED_TRACE("an archive cut in half, then a foreign one");
        CacheApp app = NewCacheApp("classdata-cut", JdkHome());
        ProcessResult plain = RunApp(app, app.plain, args).result;
        ASSERT_EQ(7, plain.status);
        std::string key = TrainedArchive(app);
        std::string archive = app.cache + "/" + key + ".jsa";
        for (const char* damage : {"cut", "foreign"}) {
            SCOPED_TRACE(damage);
            std::string bytes = ReadFile(archive);
            chmod(archive.c_str(), 0644);
            WriteFile(archive, std::string(damage) == "cut" ? bytes.substr(0, bytes.size() / 2)
                                                             : std::string(4096, 'x'));
            ExpectRemovedAndMadeAgain(app, plain, args, key);
        }
    }
    {
        SCOPED_TRACE("the cache directory cannot be made");
        CacheApp app = NewCacheApp("classdata-nodir", JdkHome());
        ProcessResult plain = RunApp(app, app.plain, args).result;
        WriteFile(app.dir + "/a-file", "not a directory");
        CacheRun run = RunApp(app, app.tool, args, {{"XDG_CACHE_HOME", app.dir + "/a-file"}});
        ExpectSameAsPlain(plain, run);
        EXPECT_EQ("class-data cache: not used: the directory " + app.dir + "/a-file/java-launcher cannot be made",
                  CacheLine(run.log));
    }
    {
        SCOPED_TRACE("another user's cache directory, or one open to others");
        CacheApp app = NewCacheApp("classdata-foreign", JdkHome());
        ProcessResult plain = RunApp(app, app.plain, args).result;
        MakeDir(app.cache);
        for (int variant = 0; variant < (geteuid() == 0 ? 2 : 1); variant++) {
            std::string why;
            if (variant == 0) {
                ASSERT_EQ(0, chmod(app.cache.c_str(), 0777));
                why = "may be written to by others than its owner";
            } else {
                ASSERT_EQ(0, chmod(app.cache.c_str(), 0700));
                ASSERT_EQ(0, chown(app.cache.c_str(), kNobody, kNobody));
                why = "belongs to another user";
            }
            CacheRun run = RunApp(app, app.tool, args);
            ExpectSameAsPlain(plain, run);
            EXPECT_EQ("class-data cache: not used: the directory " + app.cache + " " + why, CacheLine(run.log));
        }
    }
    if (geteuid() == 0) {
        SCOPED_TRACE("a cache directory its user cannot write to");
        CacheApp app = NewCacheApp("classdata-readonly", JdkHome());
        ASSERT_EQ(0, chmod(app.dir.c_str(), 0755));
        MakeDir(app.cache);
        ASSERT_EQ(0, chown(app.cache.c_str(), kNobody, kNobody));
        ASSERT_EQ(0, chmod(app.cache.c_str(), 0500));
        std::string logs = app.dir + "/logs";
        MakeDir(logs);
        ASSERT_EQ(0, chown(logs.c_str(), kNobody, kNobody));
        LaunchSpec spec;
        spec.args = args;
        spec.runAsUser = kNobody;
        spec.runAsGroup = kNobody;
        spec.program = app.plain;
        ProcessResult plain = Launch(spec);
        ASSERT_EQ(7, plain.status) << plain.err;
        spec.program = app.tool;
        spec.env = {{"XDG_CACHE_HOME", app.cacheRoot}, {"JPIF_LAUNCHER_LOG", logs + "/launch.log"}};
        ProcessResult run = Launch(spec);
        EXPECT_EQ(plain.out, run.out);
        EXPECT_EQ(plain.err, run.err);
        EXPECT_EQ(plain.status, run.status);
        EXPECT_TRUE(Has(CacheLine(ReadFile(logs + "/launch.log")), "cannot be written to"))
            << ReadFile(logs + "/launch.log");
    }
    {
        SCOPED_TRACE("a full file system");
        CacheApp app = NewCacheApp("classdata-full", JdkHome());
        ProcessResult plain = RunApp(app, app.plain, args).result;
        // Room for the small files, none for the class list's or the
        // archive's bytes; then no room at all.
        struct Room {
            const char* size;
            int filler;
        };
        for (const Room& room : {Room{"64k", 40960}, Room{"16k", 16384}}) {
            SCOPED_TRACE(room.size);
            std::string options = std::string("size=") + room.size + ",mode=0700";
            if (mount("tmpfs", app.cacheRoot.c_str(), "tmpfs", 0, options.c_str()) != 0) {
                std::cout << "no tmpfs can be mounted here (" << strerror(errno) << "): case left out\n";
                break;
            }
            RunProcess({{"/bin/sh", "-c",
                         "head -c " + std::to_string(room.filler) + " /dev/zero > " + app.cacheRoot + "/filler"}});
            CacheRun run = RunApp(app, app.tool, args);
            ExpectSameAsPlain(plain, run);
            std::string key = TrainedKey(run.log);
            if (!key.empty()) WaitForBuilderToEnd(app, key);
            // The next launch, on the full cache, as well.
            CacheRun next = RunApp(app, app.tool, args);
            ExpectSameAsPlain(plain, next);
            EXPECT_TRUE(Has(CacheLine(next.log), "not used")) << next.log;
            EXPECT_EQ(0, umount(app.cacheRoot.c_str()));
        }
    }
}

TEST(PosixClassDataCache, ABuilderThatFailedIsTriedAgainAfterADay) {
    CacheApp app = NewCacheApp("classdata-retry", JdkHome());
    // A key whose builder failed: its log is there, no archive.
    CacheRun first = RunApp(app, app.tool, {"x"});
    std::string key = TrainedKey(first.log);
    ASSERT_NE("", key);
    ASSERT_TRUE(WaitForArchive(app, key));
    std::string base = app.cache + "/" + key;
    std::string archive = base + ".jsa";
    // Stages the failure from a good build: the archive goes, a builder's log appears, and the
    // record stays. The real key is needed for this, which is why the test trains first.
    chmod(archive.c_str(), 0644);
    ASSERT_EQ(0, unlink(archive.c_str()));
    WriteFile(base + ".log", "the dump ended with status 1 and no archive\n");
    CacheRun blocked = RunApp(app, app.tool, {"x"});
    EXPECT_EQ(first.result.out, blocked.result.out);
    EXPECT_EQ("class-data cache: not used: a builder of this key runs, or failed less than a day ago (" + base +
                  ".log)",
              CacheLine(blocked.log));
    // A day and an hour later.
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    // 25 hours are 90000 seconds, safely past the 86400 of a day. Setting the log's time back
    // spares the test the waiting.
    times[0].tv_sec -= 25 * 3600;
    times[1] = times[0];
    ASSERT_EQ(0, utimensat(AT_FDCWD, (base + ".log").c_str(), times, 0));
    CacheRun retried = RunApp(app, app.tool, {"x"});
    EXPECT_EQ(first.result.out, retried.result.out);
    // The old log no longer blocks the key, and the retry trains under the same one.
    EXPECT_EQ(key, TrainedKey(retried.log)) << retried.log;
    EXPECT_TRUE(WaitForArchive(app, key));
}

TEST(PosixClassDataCache, OfTwoFirstLaunchesAtOnceOneTrains) {
    CacheApp app = NewCacheApp("classdata-twice", JdkHome());
    ProcessResult plain = RunApp(app, app.plain, {"x"}).result;
    // Each thread writes its own element, and both are read only after join, so no lock is needed.
    CacheRun runs[2];
    std::thread other([&] { runs[1] = RunApp(app, app.tool, {"x"}); });
    runs[0] = RunApp(app, app.tool, {"x"});
    other.join();
    int trained = 0;
    std::string key;
    for (const CacheRun& run : runs) {
        ExpectSameAsPlain(plain, run);
        if (!TrainedKey(run.log).empty()) {
            trained++;
            key = TrainedKey(run.log);
        } else {
            // The launch that lost does not wait for the other one's archive; it runs without the
            // cache and says so.
            EXPECT_TRUE(Has(CacheLine(run.log), "not used")) << run.log;
        }
    }
    EXPECT_EQ(1, trained);
    if (!key.empty()) {
        EXPECT_TRUE(WaitForArchive(app, key));
    }
}

TEST(PosixClassDataCache, WhereTheOptionDoesNothingTheLogSaysWhy) {
    std::string old = MakeJdkCopy(NewTestDir("classdata-old") + "/jdk", JdkHome());
    // A runtime whose release file tells an older version.
    std::string release = ReadFile(JdkHome() + "/release");
    // Removed, then written anew: if the copy's file were a link, writing through it would change
    // the real runtime.
    unlink((old + "/release").c_str());
    size_t at = release.find("JAVA_VERSION=\"");
    // JAVA_VERSION=" has 14 characters, so the search for the closing quote starts at the value.
    // For "17.0.1" that quote is at at + 20, and 21 characters are replaced, both quotes included.
    release.replace(at, release.find('"', at + 14) - at + 1, "JAVA_VERSION=\"11.0.2\"");
    WriteFile(old + "/release", release);
    std::string own = NewTestDir("classdata-own") + "/own.classlist";
    struct Case {
        const char* what;
        std::string home;
        std::vector<std::string> rows;
        std::vector<std::pair<std::string, std::string>> env;
        // The end of the log line, compared in full, so a change to the launcher's wording has to
        // be made here as well.
        std::string why;
    };
    const std::vector<Case> cases = {
        {"switched off", JdkHome(), {}, {{"JPIF_CLASS_DATA_CACHE", "off"}}, "JPIF_CLASS_DATA_CACHE=off"},
        {"a runtime before 13", old, {}, {}, "the runtime is of Java 11.0.2, before 13"},
        {"the options choose their own archive", JdkHome(), {"-Xshare:off"}, {},
         "the VM options choose their own archive (-Xshare:off)"},
        {"a class list of their own", JdkHome(), {"-XX:DumpLoadedClassList=" + own}, {},
         "the VM options choose their own archive (-XX:DumpLoadedClassList=" + own + ")"},
        {"the archive's own log", JdkHome(), {"-Xlog:cds=off"}, {},
         "the VM options choose their own archive (-Xlog:cds=off)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CacheApp app = NewCacheApp("classdata-refused", c.home, c.rows);
        // The plain launch gets the same extra rows and variables, so effects of those options
        // themselves do not count as differences.
        ProcessResult plain = RunApp(app, app.plain, {"x"}, c.env).result;
        CacheRun run = RunApp(app, app.tool, {"x"}, c.env);
        ExpectSameAsPlain(plain, run);
        EXPECT_EQ("class-data cache: not used: " + c.why, CacheLine(run.log));
        // The refusal comes before anything is written: not even the directory is made.
        EXPECT_FALSE(Exists(app.cache));
    }
}

TEST(PosixClassDataCache, ARuntimeThatTellsNoVersionGetsTheOptionAsTheVmsOwn) {
    std::string home = MakeJdkCopy(NewTestDir("classdata-norelease") + "/jdk", JdkHome());
    unlink((home + "/release").c_str());
    CacheApp app = NewCacheApp("classdata-norelease-app", home);
    // No plain launch is compared here, as the two are meant to differ: the option reaches the VM,
    // which does not know it and ends with status 1.
    CacheRun run = RunApp(app, app.tool, {"x"});
    EXPECT_EQ(1, run.result.status);
    EXPECT_TRUE(Has(run.result.err, "Unrecognized option: --class-data-cache")) << run.result.err;
    EXPECT_EQ("<none>", CacheLine(run.log));
}

// The application is the executable and what it runs: the clear is the
// same launcher's, its row changed.
TEST(PosixClassDataCache, ClearRemovesTheApplicationsArchivesAndTheLaunchGoesOn) {
    CacheApp app = NewCacheApp("classdata-clear", JdkHome());
    std::string key = TrainedArchive(app);
    ProcessResult plain = RunApp(app, app.plain, {"x"}).result;
    WriteJpif(app.dir + "/tool.jpif", {JdkHome(), "--class-data-cache=clear", "-jar", app.jar});
    CacheRun run = RunApp(app, app.tool, {"x"});
    ExpectSameAsPlain(plain, run);
    EXPECT_EQ("class-data cache: cleared: 1 archives of " + app.jar + " removed", CacheLine(run.log));
    EXPECT_FALSE(Exists(app.cache + "/" + key + ".jsa"));
    EXPECT_FALSE(Exists(app.cache + "/" + key + ".size"));
    EXPECT_FALSE(Has(run.log, "-XX:SharedArchiveFile"));
}

// Of one application's archives, those unused for 30 days go, and at most
// five stay; another application's are left alone.
TEST(PosixClassDataCache, TheBuilderKeepsFiveArchivesOfAnApplication) {
    CacheApp app = NewCacheApp("classdata-house", JdkHome());
    MakeDir(app.cache);
    ASSERT_EQ(0, chmod(app.cache.c_str(), 0700));
    struct Fake {
        std::string key;
        std::string application;
        int daysUnused;
        bool stays;
    };
    std::string own = ApplicationOf(app.tool, app.jar);
    WriteFile(app.dir + "/other.jar", CacheJarBytes());
    const std::vector<Fake> fakes = {
        {"00000000000000000000000000000001", own, 31, false},
        {"00000000000000000000000000000002", own, 10, false},  // the oldest of six: one too many
        {"00000000000000000000000000000003", own, 5, true},
        {"00000000000000000000000000000004", own, 4, true},
        {"00000000000000000000000000000005", own, 3, true},
        {"00000000000000000000000000000006", own, 2, true},
        {"00000000000000000000000000000007", ApplicationOf(app.tool, app.dir + "/other.jar"), 40, true},
    };
    for (const Fake& fake : fakes) PutFakeArchive(app.cache, fake.key, fake.application, -fake.daysUnused * 86400);
    std::string key = TrainedArchive(app);
    for (const Fake& fake : fakes) {
        SCOPED_TRACE(fake.key);
        EXPECT_EQ(fake.stays, Exists(app.cache + "/" + fake.key + ".jsa"));
        EXPECT_EQ(fake.stays, Exists(app.cache + "/" + fake.key + ".size"));
    }
    EXPECT_TRUE(Exists(app.cache + "/" + key + ".jsa"));
}

// The folder is used only when no one but its user (or root) can change
// it or any folder on its way; a folder with the sticky bit (as /tmp) may
// be open to all when the entry through it is the user's or root's.
// Nothing is made inside a folder of another user's.
TEST(PosixClassDataCache, AFolderOthersCanChangeIsNotUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "folders of other users, and launches as nobody, need root";
    const int kDaemon = 1;
    struct Case {
        const char* what;
        int user;            // who launches (0: root)
        int parentOwner;     // of <dir>/parent
        mode_t parentMode;
        int entryOwner;      // of <dir>/parent/cache, or -1 for the HOME cases (none made)
        std::string why;     // the refusal, <P> for the parent's path; empty: the cache is used
    };
    const std::vector<Case> cases = {
        {"root with HOME a folder nobody owns", 0, kNobody, 0755, -1, "the directory <P> belongs to another user"},
        {"a folder of root's where the cache goes", kNobody, 0, 0755, 0,
         "the directory <P>/cache/java-launcher is missing, and <P>/cache belongs to another user"},
        {"a group-writable folder above", kNobody, kNobody, 0775, kNobody,
         "the directory <P> may be written to by others than its owner"},
        {"a world-writable folder above", kNobody, kNobody, 0777, kNobody,
         "the directory <P> may be written to by others than its owner"},
        {"a sticky folder above, the entry another user's", kNobody, 0, 01777, kDaemon,
         "the directory <P>/cache belongs to another user"},
        {"a sticky folder above, the entry the user's", kNobody, 0, 01777, kNobody, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CacheApp app = NewCacheApp("classdata-rule", JdkHome());
        ASSERT_EQ(0, chmod(app.dir.c_str(), 0755));
        std::string logs = MakeOwnedDir(app.dir + "/logs", 0, 0777);
        std::string parent = MakeOwnedDir(app.dir + "/parent", c.parentOwner, c.parentMode);
        std::vector<std::pair<std::string, std::string>> env = {{"HOME", parent}};
        std::string folder = parent + "/.cache/java-launcher";
        if (c.entryOwner >= 0) {
            MakeOwnedDir(parent + "/cache", c.entryOwner, c.entryOwner == kNobody ? 0700 : 0755);
            env = {{"XDG_CACHE_HOME", parent + "/cache"}};
            folder = parent + "/cache/java-launcher";
        }
        LaunchSpec plainSpec = LaunchAs(app.plain, {"x"}, env, c.user);
        plainSpec.cwd = app.dir;
        ProcessResult plain = Launch(plainSpec);
        ASSERT_EQ(0, plain.status) << plain.err;
        LaunchSpec spec = LaunchAs(app.tool, {"x"}, env, c.user);
        spec.cwd = app.dir;
        CacheRun run = RunLogged(spec, NewLogPath(logs));
        ExpectSameAsPlain(plain, run);
        if (!c.why.empty()) {
            std::string why = c.why;
            for (size_t at; (at = why.find("<P>")) != std::string::npos;) why.replace(at, 3, parent);
            EXPECT_EQ("class-data cache: not used: " + why, CacheLine(run.log));
            EXPECT_FALSE(Exists(folder));
            if (c.entryOwner < 0) {
                EXPECT_FALSE(Exists(parent + "/.cache")) << "made in another user's folder";
            }
            continue;
        }
        std::string key = TrainedKey(run.log);
        ASSERT_NE("", key) << run.log;
        WaitForBuilderIn(folder, key);
        ASSERT_TRUE(Exists(folder + "/" + key + ".jsa"));
        CacheRun next = RunLogged(spec, NewLogPath(logs));
        ExpectSameAsPlain(plain, next);
        EXPECT_EQ("class-data cache: archive " + folder + "/" + key + ".jsa used", CacheLine(next.log));
    }
}

// While a training launch runs, another user puts a folder of theirs where
// the cache's was, holding a job that names a library of theirs: nothing
// of theirs is ever read, and the builder keeps to the folder it was given.
TEST(PosixClassDataCache, AFolderSwappedDuringALaunchLendsTheCacheNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "folders of other users, and launches as nobody, need root";
    struct Case {
        const char* what;
        int user;           // who launches (0: root)
        int parentOwner;    // of <dir>/parent, which holds the cache root
        mode_t parentMode;
        bool home;          // the cache under HOME=<dir>/parent, not XDG_CACHE_HOME=<dir>/parent/cache
        int attacker;       // who swaps the folder
        bool refused;       // the folder is refused up front
    };
    const std::vector<Case> cases = {
        {"root with HOME a folder nobody owns", 0, kNobody, 0755, true, kNobody, true},
        {"nobody under a folder others may write to", kNobody, 0, 0777, false, 0, true},
        {"nobody with a sound folder, swapped by root", kNobody, kNobody, 0700, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CacheApp app = NewCacheApp("classdata-swap", JdkHome());
        ASSERT_EQ(0, chmod(app.dir.c_str(), 0755));
        // The key of this application, from a training of root's own.
        std::string key = TrainedArchive(app);
        std::string logs = MakeOwnedDir(app.dir + "/logs", 0, 0777);
        std::string parent = MakeOwnedDir(app.dir + "/parent", c.parentOwner, c.parentMode);
        std::string root = c.home ? parent + "/.cache" : parent + "/cache";
        std::vector<std::pair<std::string, std::string>> env = {{"HOME", parent}};
        if (!c.home) {
            MakeOwnedDir(root, c.user, 0700);
            env = {{"XDG_CACHE_HOME", root}};
        }
        std::string folder = root + "/java-launcher";
        std::string go = app.dir + "/go";
        std::string log = NewLogPath(logs);
        LaunchSpec spec = LaunchAs(app.tool, {"await", go}, env, c.user);
        spec.cwd = app.dir;
        CacheRun run;
        std::thread launch([&] { run = RunLogged(spec, log); });
        std::string early = WaitForCacheLine(log);
        EXPECT_NE("", early);
        EXPECT_EQ(c.refused, Has(CacheLine(early), "not used")) << early;
        // The swap: what the cache had goes aside, and the attacker's takes
        // its place (when the folder was refused, the attacker's alone).
        std::string moved;
        if (Exists(c.refused ? root : folder)) {
            moved = (c.refused ? root : folder) + ".moved";
            EXPECT_EQ(0, rename((c.refused ? root : folder).c_str(), moved.c_str()));
        }
        if (!Exists(root)) MakeOwnedDir(root, c.attacker, 0755);
        std::string foreign = MakeOwnedDir(folder, c.attacker, 0755);
        std::string library = foreign + "/libforeign.so";
        CopyFile(MARK_LIBRARY, library, 0755);
        std::string launchName = key + "." + LoggedProcess(early);
        WriteFile(foreign + "/" + launchName + ".job", ForeignJob(foreign, launchName, library, app.jar));
        for (const std::string& path : {library, foreign + "/" + launchName + ".job"})
            EXPECT_EQ(0, chown(path.c_str(), c.attacker, c.attacker));
        WriteFile(go, "");
        launch.join();
        EXPECT_EQ(0, run.result.status) << run.result.err;
        EXPECT_TRUE(Has(run.result.out, "went on")) << run.result.out;
        if (!c.refused) {
            // The builder worked in the folder it was given, now aside.
            ASSERT_NE("", moved);
            WaitForBuilderIn(moved, key);
        } else {
            // No builder runs; give one that would a moment to show.
            for (int i = 0; i < 30 && !Exists(library + ".loaded"); i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_FALSE(Exists(library + ".loaded")) << "the attacker's library was loaded";
        EXPECT_FALSE(Exists(foreign + "/" + key + ".jsa")) << "an archive landed in the attacker's folder";
        EXPECT_FALSE(Exists(foreign + "/" + key + ".size"));
    }
}

// An archive damaged in place (a block of zeros, a few bytes of 0xff) is
// not handed to the VM: the launch is a plain one, the archive is made
// again, and the launch after its builder maps it.
TEST(PosixClassDataCache, AnArchiveDamagedInPlaceIsRemovedAndMadeAgain) {
    struct Damage {
        const char* what;
        off_t offset;
        std::string bytes;
    };
    const std::string zeros(64 * 1024, '\0');
    const std::vector<Damage> damages = {
        {"zeros at 4 KiB", 4 * 1024, zeros},   {"zeros at 64 KiB", 64 * 1024, zeros},
        {"zeros at 1 MiB", 1 << 20, zeros},    {"zeros at 4 MiB", 4 << 20, zeros},
        {"zeros at 7 MiB", 7 << 20, zeros},    {"8 bytes of 0xff in the header", 16, std::string(8, '\xff')},
    };
    const std::vector<std::string> args = {"exit", "3"};
    for (const auto& runtime : Runtimes()) {
        SCOPED_TRACE(runtime.first);
        CacheApp app = NewCacheApp("classdata-damaged", runtime.second);
        ProcessResult plain = RunApp(app, app.plain, args).result;
        ASSERT_EQ(3, plain.status) << plain.err;
        std::string key = TrainedArchive(app);
        std::string archive = app.cache + "/" + key + ".jsa";
        for (const Damage& damage : damages) {
            SCOPED_TRACE(damage.what);
            struct stat status;
            ASSERT_EQ(0, stat(archive.c_str(), &status));
            if (damage.offset + (off_t)damage.bytes.size() > status.st_size) {
                std::cout << damage.what << ": past the end of the archive of " << runtime.first << "\n";
                continue;
            }
            ASSERT_EQ(0, chmod(archive.c_str(), 0644));
            int fd = open(archive.c_str(), O_WRONLY);
            ASSERT_LE(0, fd);
            EXPECT_EQ((ssize_t)damage.bytes.size(),
                      pwrite(fd, damage.bytes.data(), damage.bytes.size(), damage.offset));
            close(fd);
            ExpectRemovedAndMadeAgain(app, plain, args, key);
        }
    }
}

// The VM trusts a jar of the class path's manifests, or of
// -Xbootclasspath/a, of the same size and modification time; the cache
// does not: the launch runs the jar's new classes, as java does.
TEST(PosixClassDataCache, ADependencyJarRebuiltWithTheSameSizeAndTimeRunsItsNewClasses) {
    struct Case {
        const char* what;
        bool bootAppended;  // the jar on -Xbootclasspath/a, not in the main jar's Class-Path
        bool renamedOver;   // a new file renamed onto the jar's name, not rewritten in place
    };
    const std::vector<Case> cases = {
        {"Class-Path, in place", false, false},
        {"Class-Path, renamed over", false, true},
        {"-Xbootclasspath/a, in place", true, false},
        {"-Xbootclasspath/a, renamed over", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows;
        if (c.bootAppended) rows.push_back("-Xbootclasspath/a:<dir>/dep.jar");
        CacheApp app = NewCacheApp("classdata-dependency", JdkHome(), rows);
        std::string dependency = app.dir + "/dep.jar";
        WriteFile(dependency, DependencyJarBytes(kFirstDependency));
        if (!c.bootAppended) WriteFile(app.jar, CacheJarBytes(kFirstGreeting, "Class-Path: dep.jar\r\n"));
        std::vector<std::string> javaArgs = {"-jar", app.jar, "dep"};
        if (c.bootAppended) javaArgs.insert(javaArgs.begin(), "-Xbootclasspath/a:" + dependency);

        CacheRun first = RunApp(app, app.tool, {"dep"});
        EXPECT_TRUE(Has(first.result.out, kFirstDependency)) << first.result.out << first.result.err;
        std::string key = TrainedKey(first.log);
        ASSERT_NE("", key) << first.log;
        ASSERT_TRUE(WaitForArchive(app, key));
        CacheRun used = RunApp(app, app.tool, {"dep"});
        ASSERT_EQ("class-data cache: archive " + app.cache + "/" + key + ".jsa used", CacheLine(used.log));

        ReplaceKeepingSizeAndTime(dependency, DependencyJarBytes(kOtherDependency), c.renamedOver);
        ProcessResult java = RunJava(JdkHome(), javaArgs);
        ASSERT_TRUE(Has(java.out, kOtherDependency)) << java.out << java.err;
        CacheRun run = RunApp(app, app.tool, {"dep"});
        EXPECT_EQ(java.out, run.result.out);
        EXPECT_EQ(java.err, run.result.err);
        EXPECT_EQ(java.status, run.result.status);
        std::string again = TrainedKey(run.log);
        if (!again.empty()) WaitForBuilderToEnd(app, again);
    }
}

// Records dated in the future (a clock set back) count as just used: the
// builder's housekeeping keeps five archives of the application, and
// removes nothing outside the cache's folder.
TEST(PosixClassDataCache, RecordsDatedInTheFutureLeaveFiveArchivesAndNothingElseGoes) {
    CacheApp app = NewCacheApp("classdata-future", JdkHome());
    MakeDir(app.cache);
    ASSERT_EQ(0, chmod(app.cache.c_str(), 0700));
    std::string own = ApplicationOf(app.tool, app.jar);
    for (int i = 1; i <= 7; i++)
        PutFakeArchive(app.cache, "0000000000000000000000000000001" + std::to_string(i), own, 86400);
    // Files that a name made of nothing would stand for, where the launch
    // and its builder start.
    std::string work = app.dir + "/work";
    MakeDir(work);
    const std::vector<std::string> nulls = {"(null).jsa", "(null).size", "(null).log", "(null).lock"};
    for (const std::string& name : nulls) WriteFile(work + "/" + name, "keep");
    LaunchSpec spec;
    spec.program = app.tool;
    spec.args = {"x"};
    spec.env = {{"XDG_CACHE_HOME", app.cacheRoot}};
    spec.cwd = work;
    CacheRun run = RunLogged(spec, NewLogPath(app.dir));
    EXPECT_EQ(0, run.result.status) << run.result.err;
    std::string key = TrainedKey(run.log);
    ASSERT_NE("", key) << run.log;
    ASSERT_TRUE(WaitForArchive(app, key));
    EXPECT_TRUE(Exists(app.cache + "/" + key + ".jsa"));
    EXPECT_EQ(5, CountNamed(app.cache, ".jsa"));
    EXPECT_EQ(5, CountNamed(app.cache, ".size"));
    for (const std::string& name : nulls) EXPECT_TRUE(Exists(work + "/" + name)) << name;
}

// What a builder left that no longer runs (its key's lock is free): its
// temporary archive, its class list, the job file of an older version. The
// next builder's housekeeping removes it, and so does a clear; a running
// builder's files stay.
TEST(PosixClassDataCache, WhatAKilledBuilderLeftGoesAtTheNextHousekeepingAndAtAClear) {
    const std::string dead = "0123456789abcdef0123456789abcdef";
    const std::string live = "fedcba9876543210fedcba9876543210";
    const std::vector<std::string> deadFiles = {dead + ".3999999.tmp", dead + ".3999999.classlist",
                                                dead + ".3999999.job"};
    const std::vector<std::string> liveFiles = {live + ".3999998.tmp", live + ".3999998.classlist"};
    for (const char* path : {"the next builder", "a clear"}) {
        SCOPED_TRACE(path);
        CacheApp app = NewCacheApp("classdata-leftovers", JdkHome());
        MakeDir(app.cache);
        ASSERT_EQ(0, chmod(app.cache.c_str(), 0700));
        for (const std::string& name : deadFiles) WriteFile(app.cache + "/" + name, "left");
        for (const std::string& name : liveFiles) WriteFile(app.cache + "/" + name, "working");
        WriteFile(app.cache + "/" + dead + ".lock", "");
        // The running builder's lock, held.
        int held = open((app.cache + "/" + live + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_LE(0, held);
        ASSERT_EQ(0, flock(held, LOCK_EX | LOCK_NB));
        if (std::string(path) == "the next builder") {
            TrainedArchive(app);
        } else {
            WriteJpif(app.dir + "/tool.jpif", {JdkHome(), "--class-data-cache=clear", "-jar", app.jar});
            CacheRun run = RunApp(app, app.tool, {"x"});
            EXPECT_EQ(0, run.result.status) << run.result.err;
            EXPECT_TRUE(Has(run.log, "class-data cache: cleared")) << run.log;
        }
        for (const std::string& name : deadFiles) EXPECT_FALSE(Exists(app.cache + "/" + name)) << name;
        for (const std::string& name : liveFiles) EXPECT_TRUE(Exists(app.cache + "/" + name)) << name;
        close(held);
    }
}

// The dump gets only the options that shape the archive: not the
// application's gc log (the launch's own lines stay in it, no dump's), not
// its agent (whose dump the VM refuses).
TEST(PosixClassDataCache, TheDumpGetsOnlyTheOptionsThatShapeTheArchive) {
    {
        SCOPED_TRACE("-Xlog:gc*:file=");
        CacheApp app = NewCacheApp("classdata-gclog", JdkHome(), {"-Xlog:gc*:file=<dir>/gc.log"});
        std::string key = TrainedArchive(app);
        // One VM wrote the log (a second one would have rotated it).
        EXPECT_EQ(1, CountNamed(app.dir, "gc.log"));
        std::string trained = ReadFile(app.dir + "/gc.log");
        ProcessResult plain = RunApp(app, app.plain, {"x"}).result;
        EXPECT_EQ(0, plain.status) << plain.err;
        ASSERT_TRUE(Exists(app.dir + "/gc.log.0"));
        EXPECT_EQ(trained, ReadFile(app.dir + "/gc.log.0"));
        std::string setUp = CollectorSetUp(ReadFile(app.dir + "/gc.log"));
        EXPECT_NE("", setUp);
        EXPECT_EQ(setUp, CollectorSetUp(trained));
        CacheRun used = RunApp(app, app.tool, {"x"});
        EXPECT_EQ("class-data cache: archive " + app.cache + "/" + key + ".jsa used", CacheLine(used.log));
    }
    {
        SCOPED_TRACE("-javaagent:");
        CacheApp app = NewCacheApp("classdata-agent", JdkHome(), {"-javaagent:<dir>/agent.jar"});
        WriteFile(app.dir + "/agent.jar",
                  StoredJar({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nPremain-Class: cache.Agent\r\n"},
                             {"cache/Agent.class", ReadFile(JavaFixture("cache-classes/cache/Agent.class"))}}));
        ProcessResult plain = RunApp(app, app.plain, {"x"}).result;
        ASSERT_EQ(0, plain.status) << plain.err;
        std::string key = TrainedArchive(app);
        CacheRun used = RunApp(app, app.tool, {"x"});
        ExpectSameAsPlain(plain, used);
        EXPECT_EQ("class-data cache: archive " + app.cache + "/" + key + ".jsa used", CacheLine(used.log));
    }
}

// An application is its executable and what it runs: two launchers in two
// folders running the same class, jars of the same bytes, or the same
// module, keep their archives apart, for a clear and for the five-archive
// limit.
TEST(PosixClassDataCache, TwoExecutablesOfTheSameTargetAreTwoApplications) {
    enum Target { jarRun, classRun, moduleRun };
    struct Case {
        const char* what;
        Target target;  // -jar of the jar beside each launcher, -cp of it and the class, or -p of mods beside it
    };
    const std::vector<Case> cases = {
        {"-jar of jars at two paths", jarRun},
        {"the same main class", classRun},
        {"the same module", moduleRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CacheApp one = NewCacheApp("classdata-one", JdkHome());
        CacheApp two = NewCacheApp("classdata-two", JdkHome());
        two.cacheRoot = one.cacheRoot;
        two.cache = one.cache;
        for (const CacheApp* app : {&one, &two}) {
            MakeDir(app->dir + "/mods");
            CopyFile(JavaFixture("mods/hello.jar"), app->dir + "/mods/hello.jar", 0644);
        }
        auto rows = [&](const CacheApp& app, const std::string& option, const std::string& cacheRow) {
            std::vector<std::string> rows = {JdkHome()};
            if (!option.empty()) rows.push_back(option);
            rows.push_back(cacheRow);
            if (c.target == jarRun) rows.insert(rows.end(), {"-jar", app.jar});
            if (c.target == classRun) rows.insert(rows.end(), {"-cp", app.jar, "cache.App"});
            if (c.target == moduleRun) rows.insert(rows.end(), {"-p", app.dir + "/mods", "-m", "hello"});
            WriteJpif(app.dir + "/tool.jpif", rows);
        };
        auto identity = [&](const CacheApp& app) {
            if (c.target == jarRun) return ApplicationOf(app.tool, app.jar);
            return Real(app.tool) + (c.target == classRun ? " cache.App" : " -m hello");
        };
        rows(one, "", "--class-data-cache");
        rows(two, "", "--class-data-cache");
        std::string keyOne = TrainedArchive(one);
        std::string keyTwo = TrainedArchive(two);
        ASSERT_NE(keyOne, keyTwo);
        // The second's archive the oldest of all; five of the first's, not
        // as old; then a new archive of the first's (another option).
        DateFile(one.cache + "/" + keyTwo + ".size", -20 * 86400);
        for (int days = 1; days <= 5; days++)
            PutFakeArchive(one.cache, "0000000000000000000000000000000" + std::to_string(days), identity(one),
                           -days * 86400);
        rows(one, "-Dcache.test=1", "--class-data-cache");
        std::string newKey = TrainedArchive(one);
        EXPECT_TRUE(Exists(one.cache + "/" + keyTwo + ".jsa")) << "the other application's archive went";
        EXPECT_FALSE(Exists(one.cache + "/00000000000000000000000000000005.jsa"));
        EXPECT_FALSE(Exists(one.cache + "/00000000000000000000000000000004.jsa"));
        EXPECT_TRUE(Exists(one.cache + "/00000000000000000000000000000003.jsa"));
        EXPECT_TRUE(Exists(one.cache + "/" + keyOne + ".jsa"));
        EXPECT_TRUE(Exists(one.cache + "/" + newKey + ".jsa"));
        // A clear of the first's.
        rows(one, "", "--class-data-cache=clear");
        CacheRun cleared = RunApp(one, one.tool, {"x"});
        EXPECT_EQ(0, cleared.result.status) << cleared.result.err;
        const char* named = c.target == jarRun ? one.jar.c_str() : c.target == classRun ? "cache.App" : "hello";
        EXPECT_EQ("class-data cache: cleared: 5 archives of " + std::string(named) + " removed",
                  CacheLine(cleared.log));
        EXPECT_FALSE(Exists(one.cache + "/" + keyOne + ".jsa"));
        EXPECT_FALSE(Exists(one.cache + "/" + newKey + ".jsa"));
        EXPECT_TRUE(Exists(one.cache + "/" + keyTwo + ".jsa")) << "the other application's archive went";
        CacheRun other = RunApp(two, two.tool, {"x"});
        EXPECT_EQ("class-data cache: archive " + one.cache + "/" + keyTwo + ".jsa used", CacheLine(other.log));
    }
}

// Options the VM reads of its own from the environment that choose an
// archive, or log the archive's work, leave the launch as java's own.
TEST(PosixClassDataCache, TheVmsOwnVariablesThatChooseAnArchiveLeaveTheLaunchAsJavasOwn) {
    struct Case {
        const char* variable;
        const char* value;
    };
    const std::vector<Case> cases = {
        {"JAVA_TOOL_OPTIONS", "-Xshare:off"},
        {"JAVA_TOOL_OPTIONS", "-Xlog:cds"},
        {"_JAVA_OPTIONS", "-Xshare:off"},
        {"_JAVA_OPTIONS", "-Xlog:cds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        CacheApp app = NewCacheApp("classdata-variables", JdkHome());
        std::vector<std::pair<std::string, std::string>> env = {{c.variable, c.value}};
        ProcessResult java = RunJava(JdkHome(), {"-jar", app.jar, "x"}, env);
        ASSERT_EQ(0, java.status) << java.err;
        ASSERT_TRUE(Has(java.err, std::string("Picked up ") + c.variable)) << java.err;
        ProcessResult plain = RunApp(app, app.plain, {"x"}, env).result;
        CacheRun run = RunApp(app, app.tool, {"x"}, env);
        EXPECT_EQ(MaskVmLog(java.out), MaskVmLog(run.result.out));
        EXPECT_EQ(MaskVmLog(java.err), MaskVmLog(run.result.err));
        EXPECT_EQ(java.status, run.result.status);
        EXPECT_EQ(MaskVmLog(plain.out), MaskVmLog(run.result.out));
        EXPECT_EQ(MaskVmLog(plain.err), MaskVmLog(run.result.err));
        EXPECT_EQ("class-data cache: not used: " + std::string(c.variable) + " chooses its own archive (" + c.value +
                      ")",
                  CacheLine(run.log));
        EXPECT_FALSE(Exists(app.cache));
    }
}

// A failed builder's log stays for its user to read; the secrets of the
// options it shows are masked, as the launch log masks them.
TEST(PosixClassDataCache, AFailedBuildersLogShowsNoSecret) {
    CacheApp app = NewCacheApp("classdata-secret", JdkHome(), {"-Ddb.password=hunter2"});
    std::string go = app.dir + "/go";
    std::string log = NewLogPath(app.dir);
    LaunchSpec spec;
    spec.program = app.tool;
    spec.args = {"await", go};
    spec.env = {{"XDG_CACHE_HOME", app.cacheRoot}};
    CacheRun run;
    std::thread launch([&] { run = RunLogged(spec, log); });
    std::string early = WaitForCacheLine(log);
    std::string key = TrainedKey(early);
    EXPECT_NE("", key) << early;
    // The dump cannot write its archive: a folder is where it goes.
    std::string temporary = app.cache + "/" + key + "." + LoggedProcess(early) + ".tmp";
    MakeDir(temporary);
    WriteFile(temporary + "/in-the-way", "");
    WriteFile(go, "");
    launch.join();
    EXPECT_EQ(0, run.result.status) << run.result.err;
    EXPECT_FALSE(Has(run.log, "hunter2"));
    WaitForBuilderToEnd(app, key);
    std::string builderLog = app.cache + "/" + key + ".log";
    ASSERT_TRUE(Exists(builderLog)) << "the builder did not fail";
    std::string text = ReadFile(builderLog);
    EXPECT_TRUE(Has(text, "-Ddb.password=***")) << text;
    EXPECT_FALSE(Has(text, "hunter2")) << text;
}

// The folder's real path is what is checked and what the log names: a
// cache root that links to another user's folder is that folder; a file
// where the folder goes is no folder.
TEST(PosixClassDataCache, ACacheFolderThatIsAFileOrLiesBeyondALinkIsNotUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's folder needs root";
    struct Case {
        const char* what;
        const char* target;  // what XDG_CACHE_HOME links to, or NULL: java-launcher in it is a file
        int owner;           // of the target
        mode_t mode;
        std::string why;     // <D> for the application's directory
    };
    const std::vector<Case> cases = {
        {"a file", nullptr, 0, 0, "the directory <D>/cache/java-launcher is not a directory"},
        {"a link to another user's folder", "theirs", kNobody, 0700,
         "the directory <D>/theirs belongs to another user"},
        {"a link to an open folder", "open", 0, 0777,
         "the directory <D>/open may be written to by others than its owner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CacheApp app = NewCacheApp("classdata-real", JdkHome());
        std::string target;
        if (c.target == nullptr) {
            WriteFile(app.cache, "not a folder");
        } else {
            target = MakeOwnedDir(app.dir + "/" + c.target, c.owner, c.mode);
            ASSERT_EQ(0, rmdir(app.cacheRoot.c_str()));
            Symlink(target, app.cacheRoot);
        }
        ProcessResult plain = RunApp(app, app.plain, {"x"}).result;
        CacheRun run = RunApp(app, app.tool, {"x"});
        ExpectSameAsPlain(plain, run);
        std::string why = c.why;
        why.replace(why.find("<D>"), 3, app.dir);
        EXPECT_EQ("class-data cache: not used: " + why, CacheLine(run.log));
        if (!target.empty()) {
            EXPECT_FALSE(Exists(target + "/java-launcher")) << "made in a folder the cache does not use";
        }
    }
    {
        SCOPED_TRACE("a link to the user's own folder (a cache moved to another disk)");
        CacheApp app = NewCacheApp("classdata-real", JdkHome());
        std::string mine = MakeOwnedDir(app.dir + "/mine", 0, 0700);
        ASSERT_EQ(0, rmdir(app.cacheRoot.c_str()));
        Symlink(mine, app.cacheRoot);
        CacheRun run = RunApp(app, app.tool, {"x"});
        EXPECT_EQ(0, run.result.status) << run.result.err;
        EXPECT_TRUE(Has(CacheLine(run.log), "training started")) << run.log;
        EXPECT_TRUE(Has(CacheLine(run.log), mine + "/java-launcher/")) << run.log;
        std::string key = TrainedKey(run.log);
        if (!key.empty()) WaitForBuilderIn(mine + "/java-launcher", key);
    }
}
