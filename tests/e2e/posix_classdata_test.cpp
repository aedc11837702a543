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

// The cache application's jar, stored (so that a class rewritten with a
// text of the same length leaves its size alone), its greeting replaced
// by greeting.
std::string CacheJarBytes(const std::string& greeting = kFirstGreeting) {
    // A string constant lies in a class file as plain bytes, so a byte search finds the greeting
    // without parsing the class.
    std::string text = ReadFile(JavaFixture("cache-classes/cache/Text.class"));
    size_t at = text.find(kFirstGreeting);
    if (at == std::string::npos) throw std::runtime_error("the greeting is not in Text.class");
    // The count replaced is that of the new text, not of the old, so the class file's size never
    // changes. The result is a sound class only if greeting is as long as kFirstGreeting.
    text.replace(at, greeting.size(), greeting);
    std::vector<ZipEntry> entries = {
        {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMain-Class: cache.App\r\n"},
        {"cache/App.class", ReadFile(JavaFixture("cache-classes/cache/App.class"))},
        {"cache/Text.class", text},
    };
    for (ZipEntry& entry : entries) entry.method = 0;
    return BuildZip(entries).bytes;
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

// The rows of tool.jpif come out as home, extraRows, cacheRow, "-jar", app.jar. Those of
// plain.jpif are the same without cacheRow, so whatever differs between the two launches comes
// from the cache.
CacheApp NewCacheApp(const std::string& tag, const std::string& home, const std::vector<std::string>& extraRows = {},
                     const std::string& cacheRow = "--class-data-cache") {
    CacheApp app;
    // Log lines and traced options are compared literally with paths built from this one, so it
    // has to be spelled as the launcher will print it.
    app.dir = Real(NewTestDir(tag));
    app.tool = InstallLauncher(app.dir, "tool");
    app.plain = InstallLauncher(app.dir, "plain");
    app.jar = app.dir + "/app.jar";
    WriteFile(app.jar, CacheJarBytes());
    std::vector<std::string> rows = {home};
    rows.insert(rows.end(), extraRows.begin(), extraRows.end());
    // Copied before cacheRow is added; the rows that follow go to both lists.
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

// Gives each launch a log file of its own, so that what one launch said is never mixed with an
// earlier one. env is taken by value because the log and the cache home are added to it.
CacheRun RunApp(const CacheApp& app, const std::string& program, const std::vector<std::string>& args,
                std::vector<std::pair<std::string, std::string>> env = {}) {
    // Atomic because OfTwoFirstLaunchesAtOnceOneTrains calls this from two threads, which must not
    // share a log name.
    static std::atomic<int> runs{0};
    std::string log = app.dir + "/launch-" + std::to_string(++runs) + ".log";
    env.push_back({"JPIF_LAUNCHER_LOG", log});
    // A cache home from the caller wins, and the default is added only in its absence, so the
    // variable is not given twice.
    bool rootGiven = false;
    for (const auto& variable : env) rootGiven = rootGiven || variable.first == "XDG_CACHE_HOME";
    if (!rootGiven) env.push_back({"XDG_CACHE_HOME", app.cacheRoot});
    LaunchSpec spec;
    spec.program = program;
    spec.args = args;
    spec.env = env;
    CacheRun run;
    run.result = Launch(spec);
    if (access(log.c_str(), F_OK) == 0) run.log = ReadFile(log);
    return run;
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

// Waits (bounded) until no builder of key runs: the key's lock is free and
// no class list is left.
void WaitForBuilderToEnd(const CacheApp& app, const std::string& key) {
    // For keys whose archive is not needed, or may never come: unlike WaitForArchive, this is
    // content with a builder that failed. The builder is detached, so without the wait it could go
    // on working in the directory after the test has moved on.
    std::string lock = app.cache + "/" + key + ".lock";
    for (int i = 0; i < 1200; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int fd = open(lock.c_str(), O_RDONLY);
        // The file is opened without O_CREAT, so a lock that does not exist yet is not mistaken
        // for a free one; the loop looks again.
        if (fd < 0) continue;
        // LOCK_NB makes this a mere probe that fails at once while another process holds the lock.
        // Closing the descriptor gives back a lock that was won, so the probe does not keep a
        // builder out.
        bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        // A free lock alone could also mean that the builder has not taken it yet; a class list
        // still lying there shows work to be done. The lists of all keys in the directory count,
        // not just this one's.
        if (free && CountNamed(app.cache, ".classlist") == 0) return;
    }
    ADD_FAILURE() << "the builder of " << key << " did not end";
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

}  // namespace

// Takes the plain launch as the yardstick, trains with the first cached launch, waits for the
// builder, then launches twice more. Training must be as invisible to the application as mapping
// is.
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
        // NewCacheApp made only the parent, so this mode is the launcher's own choice: nobody but
        // the owner may enter.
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
        // The trace goes to standard output, among the application's own lines, so this launch is
        // kept apart from those compared with the plain one.
        traced.program = app.tool;
        traced.args = args;
        traced.trace = true;
        traced.env = {{"XDG_CACHE_HOME", app.cacheRoot}};
        // The arguments are joined with single blanks and without quotes, so {"one", "two words"}
        // reads "one two words". The archive's options come after that property, and the newer
        // runtime gets one more to silence its log, hence 5 lines instead of 4.
        std::string expected = "-Dsun.java.command=" + app.jar + " one two words\n-XX:SharedArchiveFile=" + archive +
                               "\n-Xshare:auto\n-Xlog:cds*=off\n" + (aot ? "-Xlog:aot*=off\n" : "");
        EXPECT_EQ(expected, LastOptions(Launch(traced).out, aot ? 5 : 4));

        // The VM itself says where the application's classes come from.
        ProcessResult check = RunProcess({{runtime.second + "/bin/java", "-XX:SharedArchiveFile=" + archive,
                                           "-Xshare:on", "-Xlog:class+load", "-jar", app.jar}});
        // With -Xshare:on the VM ends with an error if it cannot map the archive, where
        // -Xshare:auto would quietly go on without it. Status 0 is thus already part of the proof.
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
    // Status 7 comes from the application itself, so a launch that failed in the launcher or the
    // VM is not mistaken for a good one.
    const std::vector<std::string> args = {"exit", "7"};
    {
        SCOPED_TRACE("an archive cut in half, then a foreign one");
        CacheApp app = NewCacheApp("classdata-cut", JdkHome());
        ProcessResult plain = RunApp(app, app.plain, args).result;
        ASSERT_EQ(7, plain.status);
        std::string key = TrainedArchive(app);
        std::string archive = app.cache + "/" + key + ".jsa";
        // The second damage is done to the archive rebuilt after the first, so each round begins
        // with one that works.
        for (const char* damage : {"cut", "foreign"}) {
            SCOPED_TRACE(damage);
            std::string bytes = ReadFile(archive);
            // Made writable first, so that overwriting does not depend on the mode the builder
            // left.
            chmod(archive.c_str(), 0644);
            WriteFile(archive, std::string(damage) == "cut" ? bytes.substr(0, bytes.size() / 2)
                                                             : std::string(4096, 'x'));
            CacheRun run = RunApp(app, app.tool, args);
            ExpectSameAsPlain(plain, run);
            EXPECT_TRUE(Has(run.log, "does not match its record: removed")) << run.log;
            // It is made again.
            EXPECT_EQ(key, TrainedKey(run.log)) << run.log;
            ASSERT_TRUE(WaitForArchive(app, key));
            CacheRun again = RunApp(app, app.tool, args);
            ExpectSameAsPlain(plain, again);
            EXPECT_TRUE(Has(CacheLine(again.log), "used")) << again.log;
        }
    }
    {
        SCOPED_TRACE("the cache directory cannot be made");
        CacheApp app = NewCacheApp("classdata-nodir", JdkHome());
        ProcessResult plain = RunApp(app, app.plain, args).result;
        // No directory can be made below a regular file, not even by root, so this case works for
        // whichever user runs the tests.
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
        // Variant 1 hands the directory to another user, which only root can do; other users run
        // variant 0 alone. Both are refused with the same words as a directory that cannot be
        // made, although this one exists.
        for (int variant = 0; variant < (geteuid() == 0 ? 2 : 1); variant++) {
            if (variant == 0) {
                ASSERT_EQ(0, chmod(app.cache.c_str(), 0777));
            } else {
                // Puts the mode right again, so that the owner is the only thing left to object
                // to.
                ASSERT_EQ(0, chmod(app.cache.c_str(), 0700));
                ASSERT_EQ(0, chown(app.cache.c_str(), kNobody, kNobody));
            }
            CacheRun run = RunApp(app, app.tool, args);
            ExpectSameAsPlain(plain, run);
            EXPECT_EQ("class-data cache: not used: the directory " + app.cache + " cannot be made", CacheLine(run.log));
        }
    }
    if (geteuid() == 0) {
        SCOPED_TRACE("a cache directory its user cannot write to");
        CacheApp app = NewCacheApp("classdata-readonly", JdkHome());
        // The launch runs as kNobody, who must be able to reach the launchers, their jpif files
        // and the jar in here.
        ASSERT_EQ(0, chmod(app.dir.c_str(), 0755));
        MakeDir(app.cache);
        ASSERT_EQ(0, chown(app.cache.c_str(), kNobody, kNobody));
        // Owner and privacy are as the launcher wants them; only the write permission is missing.
        // The launch so gets past the check of the previous case and fails at writing.
        ASSERT_EQ(0, chmod(app.cache.c_str(), 0500));
        // RunApp would put its log into app.dir, where kNobody cannot write. This case therefore
        // calls Launch itself and keeps the log in a directory of that user's.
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
            // The size goes to the mount options, the filler is in bytes. 64k is 65536, and less
            // 40960 that leaves 24576 bytes for the cache; 16k is 16384, which the filler takes up
            // entirely.
            const char* size;
            int filler;
        };
        for (const Room& room : {Room{"64k", 40960}, Room{"16k", 16384}}) {
            SCOPED_TRACE(room.size);
            std::string options = std::string("size=") + room.size + ",mode=0700";
            if (mount("tmpfs", app.cacheRoot.c_str(), "tmpfs", 0, options.c_str()) != 0) {
                std::cout << "no tmpfs can be mounted here (" << strerror(errno) << "): case left out\n";
                // Without the right to mount, the second size would fail just the same, so the
                // loop ends here.
                break;
            }
            RunProcess({{"/bin/sh", "-c",
                         "head -c " + std::to_string(room.filler) + " /dev/zero > " + app.cacheRoot + "/filler"}});
            CacheRun run = RunApp(app, app.tool, args);
            ExpectSameAsPlain(plain, run);
            std::string key = TrainedKey(run.log);
            // Whether training starts at all depends on the room left, so an empty key is allowed.
            // A builder that did start must be gone before umount, which fails while files on the
            // mount are in use.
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

TEST(PosixClassDataCache, ClearRemovesTheApplicationsArchivesAndTheLaunchGoesOn) {
    CacheApp app = NewCacheApp("classdata-clear", JdkHome());
    std::string key = TrainedArchive(app);
    ProcessResult plain = RunApp(app, app.plain, {"x"}).result;
    // A third launcher beside the other two, with its own jpif. It removes what "tool" trained
    // because both run the same jar, not because they share a name.
    InstallLauncher(app.dir, "clear");
    WriteJpif(app.dir + "/clear.jpif", {JdkHome(), "--class-data-cache=clear", "-jar", app.jar});
    CacheRun run = RunApp(app, app.dir + "/clear", {"x"});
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
    // The test makes the directory before any launch does, so it has to set the private mode
    // itself; a directory open to others is refused.
    ASSERT_EQ(0, chmod(app.cache.c_str(), 0700));
    struct Fake {
        std::string key;
        std::string application;
        // Written back as the modification time of the .size file, the mark of an archive's last
        // use; the .jsa file keeps its fresh time.
        int daysUnused;
        bool stays;
    };
    // The first goes by age, being past 30 days. The other four of app.jar and the newly trained
    // one do not exceed five without the second, so that one, the oldest, goes. The last is older
    // than all but belongs to another application.
    const std::vector<Fake> fakes = {
        {"00000000000000000000000000000001", app.jar, 31, false},
        {"00000000000000000000000000000002", app.jar, 10, false},  // the oldest of six: one too many
        {"00000000000000000000000000000003", app.jar, 5, true},
        {"00000000000000000000000000000004", app.jar, 4, true},
        {"00000000000000000000000000000005", app.jar, 3, true},
        {"00000000000000000000000000000006", app.jar, 2, true},
        {"00000000000000000000000000000007", "other.jar", 40, true},
    };
    for (const Fake& fake : fakes) {
        std::string base = app.cache + "/" + fake.key;
        WriteFile(base + ".jsa", "archive");
        // A record holds the archive's size and then its application; 7 is the length of the word
        // "archive" written as its contents.
        WriteFile(base + ".size", "7\n" + fake.application + "\n");
        struct timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= (time_t)fake.daysUnused * 86400;
        times[1] = times[0];
        ASSERT_EQ(0, utimensat(AT_FDCWD, (base + ".size").c_str(), times, 0));
    }
    // The real training is what sets off the tidying, which the builder does; the fakes are looked
    // at once it has finished.
    std::string key = TrainedArchive(app);
    for (const Fake& fake : fakes) {
        SCOPED_TRACE(fake.key);
        EXPECT_EQ(fake.stays, Exists(app.cache + "/" + fake.key + ".jsa"));
        EXPECT_EQ(fake.stays, Exists(app.cache + "/" + fake.key + ".size"));
    }
    EXPECT_TRUE(Exists(app.cache + "/" + key + ".jsa"));
}
