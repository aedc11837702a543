// The class-data cache under Wine, with the stub VM (which writes the class
// list it is told to, and an archive on -Xshare:dump, ending the process
// inside the call as JDK 17 does): the options the VM gets in each state,
// the builder's command line and detachment, and the cache in the user's
// %LOCALAPPDATA%. The launches run with the limited token, as a user's
// double click starts them: an elevated process never uses the cache.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "wine_launch.h"

namespace {


// The user Wine names the prefix's profile after.
std::string WineUser() {
    struct passwd* user = getpwuid(getuid());
    return user != nullptr ? user->pw_name : "root";
}

// The launcher's directory among the user's caches, as Wine keeps them:
// its Windows path and its Unix one.
std::string CacheWindowsPath() {
    return "C:\\users\\" + WineUser() + "\\AppData\\Local\\java-launcher";
}

std::string CacheUnixPath() {
    return WinePrefix() + "/drive_c/users/" + WineUser() + "/AppData/Local/java-launcher";
}

struct CacheLaunch {
    WineResult result;
    std::string log;                  // the launch log
    std::vector<std::string> stub;    // the stub's whole log, line by line
};

// Runs tool from dir with the limited token (or elevated, as Wine starts
// every program), the stub logging to its own file.
CacheLaunch RunTool(const std::string& dir, const std::string& tool, const std::string& tag, bool elevated = false,
                    std::vector<std::pair<std::string, std::string>> env = {}) {
    std::string stubLog = dir + "/stub-" + tag + ".log";
    std::string launchLog = dir + "/launch-" + tag + ".log";
    WineSpec wine;
    wine.unsetEnv = {"CLASSPATH", "JDK_ALTERNATE_VM", "_JAVA_LAUNCHER_DEBUG", "STUBJVM_FAIL", "JPIF_CLASS_DATA_CACHE"};
    wine.env = {{"STUBJVM_LOG", WinePath(stubLog)},
                {"STUBJVM_CLASSES", "app/Main"},
                {"JPIF_LAUNCHER_LOG", WinePath(launchLog)}};
    for (const auto& variable : env) wine.env.push_back(variable);
    wine.relay = false;
    wine.cwd = dir;
    if (elevated) {
        wine.program = tool;
        wine.args = {"u"};
    } else {
        wine.program = SpawnTool();
        wine.args = {"--unelevated", WinePath(tool), "\"" + WinePath(tool) + "\" u"};
    }
    CacheLaunch launch;
    launch.result = RunWine(wine);
    if (access(launchLog.c_str(), F_OK) == 0) launch.log = ReadFile(launchLog);
    if (access(stubLog.c_str(), F_OK) == 0) launch.stub = Lines(ReadFile(stubLog));
    return launch;
}

// The options of the VM the stub's log shows created first (which) or
// second: the launch's own, or the builder's dump, which may have written
// to the same log before the test reads it.
std::vector<std::string> OptionsOf(const std::vector<std::string>& stub, int which = 1) {
    std::vector<std::string> options;
    int created = 0;
    for (const std::string& line : stub) {
        if (line.compare(0, 7, "create ") == 0) created++;
        if (created == which && line.compare(0, 7, "option[") == 0) options.push_back(line.substr(line.find('=') + 1));
    }
    return options;
}

std::string CacheLine(const std::string& log) {
    size_t at = log.find("class-data cache: ");
    if (at == std::string::npos) return "<none>";
    std::string line = log.substr(at, log.find('\n', at) - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The key of a training launch, from its class list's option.
std::string KeyOf(const std::vector<std::string>& options) {
    const std::string prefix = "-XX:DumpLoadedClassList=" + CacheWindowsPath() + "\\";
    for (const std::string& option : options)
        if (option.compare(0, prefix.size(), prefix) == 0) return option.substr(prefix.size(), 32);
    return "";
}

// The named entries of a record (<key>.size): a name's length byte, the
// name, the value's length (4 bytes, little-endian), the value.
std::vector<std::pair<std::string, std::string>> RecordEntries(const std::string& bytes) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t at = 0; at < bytes.size();) {
        size_t nameLength = (unsigned char)bytes[at];
        if (at + 1 + nameLength + 4 > bytes.size()) break;
        std::string name = bytes.substr(at + 1, nameLength);
        size_t valueLength = Get32(bytes, at + 1 + nameLength);
        entries.push_back({name, bytes.substr(at + 5 + nameLength, valueLength)});
        at += 5 + nameLength + valueLength;
    }
    return entries;
}

bool WaitFor(const std::string& path) {
    for (int i = 0; i < 1200; i++) {
        if (access(path.c_str(), F_OK) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool WaitForGone(const std::string& path) {
    for (int i = 0; i < 1200; i++) {
        if (access(path.c_str(), F_OK) != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A test directory with a runtime of Java 17 (the stub VM), a jar and
// tool.exe, whose jpif file runs app.Main from the jar with the cache's
// row.
struct CacheApp {
    std::string dir, home, tool, jar;  // jar: its Windows path
};

CacheApp NewCacheApp(const std::string& tag, const std::string& stubVariant = "full") {
    CacheApp app;
    app.dir = NewWinTestDir(tag);
    app.home = app.dir + "/rt";
    MakeWinRuntimeHome(app.home, "-client KNOWN\r\n", {"client"}, stubVariant);
    WriteFile(app.home + "/release", kRelease17);
    WriteFile(app.dir + "/app.jar", "PK");
    app.tool = InstallWinLauncher(app.dir, "tool.exe");
    app.jar = WinePath(app.dir + "/app.jar");
    WriteWinJpif(app.dir + "/tool.jpif", {WinePath(app.home), "--class-data-cache", "-cp", app.jar, "app.Main"});
    return app;
}

// A named entry, as the launcher's records and jobs are made of.
std::string NamedEntry(const std::string& name, const std::string& value) {
    std::string entry(1, (char)name.size());
    entry += name;
    std::string length(4, '\0');
    Put32(length, 0, (uint32_t)value.size());
    return entry + length + value;
}

// Waits for the builder of a training launch to be done: its record there
// and its log gone.
bool WaitForArchive(const std::string& unixBase) {
    return WaitFor(unixBase + ".size") && WaitForGone(unixBase + ".log");
}

bool HasLineStarting(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.compare(0, start.size(), start) == 0) return true;
    return false;
}

// Puts something else in place of the cache's folder for the life of the
// object, the folder kept aside and put back after.
struct CacheFolderReplaced {
    std::string saved;
    CacheFolderReplaced() : saved(CacheUnixPath() + ".saved") {
        RemoveTree(saved);
        MakeDirs(CacheUnixPath());
        rename(CacheUnixPath().c_str(), saved.c_str());
    }
    ~CacheFolderReplaced() {
        RemoveTree(CacheUnixPath());
        rename(saved.c_str(), CacheUnixPath().c_str());
    }
};

}  // namespace

TEST(WineClassDataCache, TrainingTheBuilderAndTheArchiveInTheUsersLocalAppData) {
    CacheApp app = NewCacheApp("classdata");
    const std::string &dir = app.dir, &home = app.home, &tool = app.tool, &jar = app.jar;
    const std::vector<std::string> plainOptions = {"-Djava.class.path=.", "-Djava.class.path=" + jar,
                                                   "-Dsun.java.command=app.Main u"};

    // The first launch: the class list, last of the options, and the
    // builder's dump once the launch has ended.
    CacheLaunch first = RunTool(dir, tool, "first");
    ASSERT_EQ(0, first.result.status) << first.result.err << first.log;
    std::vector<std::string> options = OptionsOf(first.stub);
    std::string key = KeyOf(options);
    ASSERT_EQ(32u, key.size()) << first.log;
    std::string base = CacheWindowsPath() + "\\" + key;
    ASSERT_EQ(4u, options.size());
    EXPECT_EQ(plainOptions, std::vector<std::string>(options.begin(), options.begin() + 3));
    EXPECT_EQ(0u, options[3].find("-XX:DumpLoadedClassList=" + base + "."));
    EXPECT_EQ(".classlist", options[3].substr(options[3].size() - 10));
    EXPECT_TRUE(CacheLine(first.log).find("class-data cache: training started: builder ") == 0) << first.log;

    std::string unixBase = CacheUnixPath() + "/" + key;
    ASSERT_TRUE(WaitFor(unixBase + ".size"));
    ASSERT_TRUE(WaitForGone(unixBase + ".log"));
    // The archive as the dump wrote it (read-only), and its recorded size.
    std::string archive = ReadFile(unixBase + ".jsa");
    EXPECT_EQ("stub class-data archive\njava/lang/Object\napp/Main\n", archive);
    // Its record: the size, the application (this executable's final path
    // and the main class) and the archive's identity as sealed (index,
    // volume, size, last write time, 0).
    std::vector<std::pair<std::string, std::string>> record = RecordEntries(ReadFile(unixBase + ".size"));
    ASSERT_EQ(3u, record.size());
    EXPECT_EQ(std::make_pair(std::string("size"), std::to_string(archive.size())), record[0]);
    EXPECT_EQ(std::make_pair(std::string("application"), WinePath(tool) + " app.Main"), record[1]);
    EXPECT_EQ("identity", record[2].first);
    EXPECT_NE(std::string::npos, record[2].second.find("|" + std::to_string(archive.size()) + "|")) << record[2].second;

    // The builder's dump ran after the launch had called main, detached:
    // this executable with no argument, no console, every option of the
    // launch but the command property and the class list, then the dump's.
    std::vector<std::string> after = Lines(ReadFile(dir + "/stub-first.log"));
    size_t mainLine = 0, dumpLine = 0;
    for (size_t i = 0; i < after.size(); i++) {
        if (after[i].compare(0, 5, "main ") == 0 && mainLine == 0) mainLine = i;
        if (after[i].compare(0, 18, "dump command line=") == 0) dumpLine = i;
    }
    ASSERT_NE(0u, dumpLine) << ReadFile(dir + "/stub-first.log");
    EXPECT_LT(mainLine, dumpLine);
    EXPECT_EQ("dump command line=\"" + WinePath(tool) + "\"", after[dumpLine]);
    EXPECT_EQ("dump console=none", after[dumpLine + 1]);
    std::vector<std::string> dumpOptions = OptionsOf(after, 2);
    std::string pid = options[3].substr(("-XX:DumpLoadedClassList=" + base + ".").size());
    pid = pid.substr(0, pid.find('.'));
    EXPECT_EQ((std::vector<std::string>{"-Djava.class.path=.", "-Djava.class.path=" + jar, "-Xshare:dump",
                                        "-XX:SharedClassListFile=" + base + "." + pid + ".classlist",
                                        "-XX:SharedArchiveFile=" + base + "." + pid + ".tmp"}),
              dumpOptions);

    // The second launch maps the archive: its options after every other.
    CacheLaunch second = RunTool(dir, tool, "second");
    EXPECT_EQ(0, second.result.status) << second.result.err;
    std::vector<std::string> expected = plainOptions;
    expected.push_back("-XX:SharedArchiveFile=" + base + ".jsa");
    expected.push_back("-Xshare:auto");
    expected.push_back("-Xlog:cds*=off");
    EXPECT_EQ(expected, OptionsOf(second.stub));
    EXPECT_EQ("class-data cache: archive " + base + ".jsa used", CacheLine(second.log));

    // Elevated, the launch leaves the cache alone.
    CacheLaunch elevated = RunTool(dir, tool, "elevated", true);
    EXPECT_EQ(0, elevated.result.status) << elevated.result.err;
    EXPECT_EQ(plainOptions, OptionsOf(elevated.stub));
    EXPECT_EQ("class-data cache: not used: the process is elevated", CacheLine(elevated.log));

    // Clearing removes the read-only archive, and the launch goes on
    // without it.
    WriteWinJpif(dir + "/tool.jpif", {WinePath(home), "--class-data-cache=clear", "-cp", jar, "app.Main"});
    CacheLaunch cleared = RunTool(dir, tool, "clear");
    EXPECT_EQ(0, cleared.result.status) << cleared.result.err;
    EXPECT_EQ(plainOptions, OptionsOf(cleared.stub));
    EXPECT_EQ("class-data cache: cleared: 1 archives of app.Main removed", CacheLine(cleared.log));
    EXPECT_NE(0, access((unixBase + ".jsa").c_str(), F_OK));
}

// The cache's folder is used only as a directory of the user's own,
// directly in %LOCALAPPDATA%: anything else in its place leaves the launch
// plain, the launch log saying why. Wine 8 makes no junction (mklink /J
// fails) and shows a Unix symlink as a plain directory, not a reparse
// point: the link is told by the folder's final path, which lies
// elsewhere. A folder of another Unix user shows as Anonymous's (S-1-5-7):
// the test makes one when it may give a folder away (as root). Wine sets
// %LOCALAPPDATA% from the prefix's profile whatever the Unix environment
// says, so a launch without it cannot be made here.
TEST(WineClassDataCache, AFolderThatIsNotTheUsersOwnDirectoryLeavesTheLaunchPlain) {
    CacheApp app = NewCacheApp("classdata-folder");
    const std::vector<std::string> plainOptions = {"-Djava.class.path=.", "-Djava.class.path=" + app.jar,
                                                   "-Dsun.java.command=app.Main u"};
    const std::string folder = CacheWindowsPath();
    const std::string elsewhere = app.dir + "/elsewhere";
    MakeDirs(elsewhere);
    struct Case {
        std::string tag;
        std::function<bool()> make;  // false: the case cannot be made here
        std::string why;
    };
    const std::vector<Case> cases = {
        {"file", [] { WriteFile(CacheUnixPath(), "not a folder"); return true; },
         "the directory " + folder + " is not a directory"},
        {"link", [&] { return symlink(elsewhere.c_str(), CacheUnixPath().c_str()) == 0; },
         "the directory " + folder + " is a junction or a link"},
        {"link-to-own-folder",
         [] {
             // Even a link to a folder of the user's own in the same place.
             MakeDirs(CacheUnixPath() + ".real");
             return symlink((CacheUnixPath() + ".real").c_str(), CacheUnixPath().c_str()) == 0;
         },
         "the directory " + folder + " is a junction or a link"},
        {"other-user",
         [] {
             MakeDirs(CacheUnixPath());
             return chown(CacheUnixPath().c_str(), 65534, 65534) == 0;
         },
         "the directory " + folder + " belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        CacheFolderReplaced replaced;
        if (!c.make()) {
            std::printf("case %s: cannot be made here (%s)\n", c.tag.c_str(), std::strerror(errno));
            RemoveTree(CacheUnixPath() + ".real");
            continue;
        }
        CacheLaunch launch = RunTool(app.dir, app.tool, c.tag);
        EXPECT_EQ(0, launch.result.status) << launch.result.err;
        EXPECT_EQ(plainOptions, OptionsOf(launch.stub));
        EXPECT_EQ("class-data cache: not used: " + c.why, CacheLine(launch.log));
        // Nothing was made through the link.
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
        RemoveTree(CacheUnixPath() + ".real");
    }
}

// The archive's identity as its builder sealed it: one rewritten since
// (same size, so that only its time and contents differ) is removed and
// never reaches the VM, and the launch trains again; the one made then is
// read by the VM while the launcher keeps it open.
TEST(WineClassDataCache, AnArchiveRewrittenAfterItsRecordNeverReachesTheVm) {
    CacheApp app = NewCacheApp("classdata-identity");
    CacheLaunch first = RunTool(app.dir, app.tool, "first");
    ASSERT_EQ(0, first.result.status) << first.result.err;
    std::string key = KeyOf(OptionsOf(first.stub));
    ASSERT_EQ(32u, key.size()) << first.log;
    std::string base = CacheWindowsPath() + "\\" + key;
    std::string unixBase = CacheUnixPath() + "/" + key;
    ASSERT_TRUE(WaitForArchive(unixBase));

    std::string archive = ReadFile(unixBase + ".jsa");
    std::string forged = archive;
    forged[0] = 'S';
    chmod((unixBase + ".jsa").c_str(), 0644);
    WriteFile(unixBase + ".jsa", forged);
    chmod((unixBase + ".jsa").c_str(), 0444);

    CacheLaunch second = RunTool(app.dir, app.tool, "second");
    EXPECT_EQ(0, second.result.status) << second.result.err;
    std::vector<std::string> options = OptionsOf(second.stub);
    ASSERT_EQ(4u, options.size()) << second.log;
    EXPECT_EQ(0u, options[3].find("-XX:DumpLoadedClassList=" + base + ".")) << options[3];
    EXPECT_FALSE(HasLineStarting(second.stub, "archive ")) << ReadFile(app.dir + "/stub-second.log");
    EXPECT_EQ("class-data cache: archive " + base + ".jsa of " + std::to_string(archive.size()) +
                  " bytes does not match its record: removed",
              CacheLine(second.log));
    EXPECT_NE(std::string::npos, second.log.find("class-data cache: training started: builder ")) << second.log;

    ASSERT_TRUE(WaitForArchive(unixBase));
    EXPECT_EQ(archive, ReadFile(unixBase + ".jsa"));
    CacheLaunch third = RunTool(app.dir, app.tool, "third");
    EXPECT_EQ(0, third.result.status) << third.result.err;
    EXPECT_EQ("-XX:SharedArchiveFile=" + base + ".jsa", OptionsOf(third.stub).at(3));
    EXPECT_EQ("class-data cache: archive " + base + ".jsa used", CacheLine(third.log));
    EXPECT_TRUE(HasLineStarting(third.stub, "archive " + base + ".jsa: read \"stub class-data archive\""))
        << ReadFile(app.dir + "/stub-third.log");
}

// The builder and the dump take their job from the pipe of the process
// that started them, never from a file: a job planted in the cache's folder
// naming another library (the tests' C runtime, whose DllMain logs "crt
// loaded" to the stub's log) is never loaded, whether the mode is selected
// by the environment alone (the variable holding the job's path, as older
// versions had it, with or without handles named) or the planted job lies
// beside a training launch's files.
TEST(WineClassDataCache, TheBuilderAndTheDumpReadNoJobFile) {
    CacheApp app = NewCacheApp("classdata-job");
    std::string planted = app.dir + "/planted.dll";
    CopyFile(WinBuildDir() + "/fixtures/stubcrt/vcruntime140.dll", planted, 0755);
    auto plantJob = [&](const std::string& path, const std::string& key, const std::string& launch) {
        WriteFile(path, NamedEntry("key", key) + NamedEntry("base", key) + NamedEntry("launch", launch) +
                            NamedEntry("application", WinePath(app.tool) + " app.Main") +
                            NamedEntry("home", WinePath(app.home)) + NamedEntry("library", WinePath(planted)) +
                            NamedEntry("java-version", "17") + NamedEntry("option", "-Djava.class.path=."));
    };
    std::string key(32, 'a');
    std::string job = app.dir + "/" + key + ".1234.job";
    plantJob(job, key, key + ".1234");
    struct Case {
        std::string tag, variable, handles;
    };
    const std::vector<Case> cases = {
        {"builder", "JPIF_CLASS_DATA_BUILDER", ""},
        {"dump", "JPIF_CLASS_DATA_DUMP", ""},
        {"builder-handles", "JPIF_CLASS_DATA_BUILDER", "4 8 12"},
        {"dump-handles", "JPIF_CLASS_DATA_DUMP", "4 8 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        std::vector<std::pair<std::string, std::string>> env = {{c.variable, WinePath(job)}};
        if (!c.handles.empty()) env.push_back({"JPIF_CLASS_DATA_HANDLES", c.handles});
        CacheLaunch launch = RunTool(app.dir, app.tool, c.tag, false, env);
        // The mode does nothing: no VM library, no library of the job's.
        EXPECT_EQ(1, launch.result.status) << launch.result.err;
        EXPECT_EQ(std::vector<std::string>{}, launch.stub);
    }

    // A training launch: the job is planted under its key and process as
    // soon as it has ended, before its builder's dump starts.
    CacheLaunch first = RunTool(app.dir, app.tool, "first");
    ASSERT_EQ(0, first.result.status) << first.result.err;
    std::vector<std::string> options = OptionsOf(first.stub);
    key = KeyOf(options);
    ASSERT_EQ(32u, key.size()) << first.log;
    std::string launchName = options[3].substr(options[3].find(key));
    launchName = launchName.substr(0, launchName.rfind('.'));
    std::string unixBase = CacheUnixPath() + "/" + key;
    plantJob(CacheUnixPath() + "/" + launchName + ".job", key, launchName);
    ASSERT_TRUE(WaitForArchive(unixBase));
    std::vector<std::string> stub = Lines(ReadFile(app.dir + "/stub-first.log"));
    EXPECT_FALSE(HasLineStarting(stub, "crt loaded")) << ReadFile(app.dir + "/stub-first.log");
    EXPECT_TRUE(HasLineStarting(stub, "dump archive ")) << ReadFile(app.dir + "/stub-first.log");
    EXPECT_EQ("stub class-data archive\njava/lang/Object\napp/Main\n", ReadFile(unixBase + ".jsa"));
    RemoveTree(CacheUnixPath() + "/" + launchName + ".job");
}

// A clear while the builder's dump runs removes the builder's log, which
// the builder holds open as its output: the builder drops its archive,
// writes no record, and leaves the name of its log alone (a new launch may
// have made a log of that name meanwhile). The name is free at once for a
// new file, though the builder still holds the one removed.
TEST(WineClassDataCache, AClearWhileTheDumpRunsDropsTheArchive) {
    CacheApp app = NewCacheApp("classdata-clear");
    std::string go = app.dir + "/go";
    CacheLaunch first = RunTool(app.dir, app.tool, "first", false, {{"STUBJVM_DUMP_WAIT", WinePath(go)}});
    ASSERT_EQ(0, first.result.status) << first.result.err;
    std::vector<std::string> options = OptionsOf(first.stub);
    std::string key = KeyOf(options);
    ASSERT_EQ(32u, key.size()) << first.log;
    std::string unixBase = CacheUnixPath() + "/" + key;
    std::string classList = CacheUnixPath() + "/" + options[3].substr(options[3].find(key));
    bool dumping = false;
    for (int i = 0; i < 600 && !dumping; i++) {
        dumping = HasLineStarting(Lines(ReadFile(app.dir + "/stub-first.log")), "dump console=");
        if (!dumping) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(dumping) << ReadFile(app.dir + "/stub-first.log");

    WriteWinJpif(app.dir + "/tool.jpif",
                 {WinePath(app.home), "--class-data-cache=clear", "-cp", app.jar, "app.Main"});
    CacheLaunch cleared = RunTool(app.dir, app.tool, "clear");
    EXPECT_EQ(0, cleared.result.status) << cleared.result.err;
    EXPECT_NE(std::string::npos, cleared.log.find("class-data cache: removed " + key + ".log, left by a builder"))
        << cleared.log;
    EXPECT_NE(0, access((unixBase + ".log").c_str(), F_OK));
    // A log of that name, made while the builder runs.
    WriteFile(unixBase + ".log", "application another\n");

    WriteFile(go, "");
    ASSERT_TRUE(WaitForGone(classList));
    EXPECT_TRUE(HasLineStarting(Lines(ReadFile(app.dir + "/stub-first.log")), "dump archive "));
    EXPECT_NE(0, access((unixBase + ".jsa").c_str(), F_OK));
    EXPECT_NE(0, access((unixBase + ".size").c_str(), F_OK));
    EXPECT_EQ("application another\n", ReadFile(unixBase + ".log"));
    RemoveTree(unixBase + ".log");
}

// A job larger than a pipe holds at once (a class path of thousands of
// jars, which the key looks up by several threads) reaches the builder
// and the dump whole: the launch neither waits for the builder to read it
// nor loses it when it ends first.
TEST(WineClassDataCache, AJobLargerThanAPipeReachesTheDumpWhole) {
    CacheApp app = NewCacheApp("classdata-large");
    std::string classPath = app.jar;
    for (int i = 0; i < 6000; i++) classPath += ";" + WinePath(app.dir) + "\\lib\\dependency-" + std::to_string(i) + ".jar";
    ASSERT_LT(256u * 1024, classPath.size());
    WriteWinJpif(app.dir + "/tool.jpif", {WinePath(app.home), "--class-data-cache", "-cp", classPath, "app.Main"});
    CacheLaunch first = RunTool(app.dir, app.tool, "first");
    ASSERT_EQ(0, first.result.status) << first.result.err;
    std::string key = KeyOf(OptionsOf(first.stub));
    ASSERT_EQ(32u, key.size()) << first.log;
    ASSERT_TRUE(WaitForArchive(CacheUnixPath() + "/" + key));
    std::vector<std::string> dumpOptions = OptionsOf(Lines(ReadFile(app.dir + "/stub-first.log")), 2);
    ASSERT_LE(2u, dumpOptions.size());
    EXPECT_EQ("-Djava.class.path=" + classPath, dumpOptions[1]);
}

// A dump that fails leaves its log, and no archive: the launches after it
// run plain, the log saying why.
TEST(WineClassDataCache, AFailedDumpLeavesItsLogAndNoArchive) {
    CacheApp app = NewCacheApp("classdata-fail");
    const std::string &dir = app.dir, &tool = app.tool;
    CacheLaunch first = RunTool(dir, tool, "first", false, {{"STUBJVM_DUMP_STATUS", "3"}});
    ASSERT_EQ(0, first.result.status) << first.result.err;
    std::string key = KeyOf(OptionsOf(first.stub));
    ASSERT_EQ(32u, key.size()) << first.log;
    std::string unixBase = CacheUnixPath() + "/" + key;
    // The builder has ended when its class list is gone.
    std::string classList = OptionsOf(first.stub)[3];
    std::string pid = classList.substr(classList.find(key) + 33);
    pid = pid.substr(0, pid.find('.'));
    ASSERT_TRUE(WaitForGone(unixBase + "." + pid + ".classlist"));
    EXPECT_NE(0, access((unixBase + ".jsa").c_str(), F_OK));
    EXPECT_NE(0, access((unixBase + ".size").c_str(), F_OK));
    std::string builderLog = ReadFile(unixBase + ".log");
    EXPECT_NE(std::string::npos, builderLog.find("the dump ended with status 3 and no archive")) << builderLog;
    CacheLaunch next = RunTool(dir, tool, "next");
    EXPECT_EQ(0, next.result.status);
    EXPECT_EQ(3u, OptionsOf(next.stub).size());
    EXPECT_EQ("class-data cache: not used: a builder of this key runs, or failed less than a day ago (" +
                  CacheWindowsPath() + "\\" + key + ".log)",
              CacheLine(next.log));
}

// launcher-pack --class-data-cache: the appended jar's launch trains too.
TEST(WineClassDataCache, APackedExecutableKeepsItsArchive) {
    std::string dir = NewWinTestDir("classdata-pack");
    std::string home = dir + "/rt";
    MakeWinRuntimeHome(home, "-client KNOWN\r\n", {"client"});
    WriteFile(home + "/release", kRelease17);
    std::string out = dir + "/MyApp.exe";
    ProcessSpec pack;
    pack.argv = {LAUNCHER_PACK_PATH, "--base", BuiltWinLauncher(), "--out", out, "--jar",
                 std::string(JAVA_FIXTURES) + "/app.jar", "--runtime", "rt", "--class-data-cache"};
    ProcessResult packed = RunProcess(pack);
    ASSERT_EQ(0, packed.status) << packed.err;
    std::string exe = WinePath(out);
    CacheLaunch first = RunTool(dir, out, "first", false, {{"STUBJVM_JARS", exe + "=app.Main"}});
    EXPECT_EQ(0, first.result.status) << first.result.err << first.log;
    std::vector<std::string> options = OptionsOf(first.stub);
    ASSERT_EQ(4u, options.size()) << first.log;
    EXPECT_EQ("-Dsun.java.command=" + exe + " u", options[2]);
    std::string key = KeyOf(options);
    EXPECT_EQ(32u, key.size());
    EXPECT_NE(std::string::npos, first.log.find("launch record: the launch keeps a class-data archive"));
    EXPECT_TRUE(WaitFor(CacheUnixPath() + "/" + key + ".size"));
}

// The builder's dump loads the VM library as the launch does, the
// runtime's own C runtime first: on a machine without the Visual C++
// runtime (Wine's copy turned off), a VM library that imports it makes the
// archive.
TEST(WineClassDataCache, TheDumpLoadsTheRuntimesOwnCRuntime) {
    CacheApp app = NewCacheApp("classdata-crt", "vcruntime140");
    CopyFile(WinBuildDir() + "/fixtures/stubcrt/vcruntime140.dll", app.home + "/bin/vcruntime140.dll", 0755);
    RemoveWinePlaceholders("vcruntime140.dll");
    CacheLaunch first =
        RunTool(app.dir, app.tool, "first", false, {{"WINEDLLOVERRIDES", WineRigDllOverrides() + ";vcruntime140=n"}});
    ASSERT_EQ(0, first.result.status) << first.result.err << first.log;
    std::string key = KeyOf(OptionsOf(first.stub));
    ASSERT_EQ(32u, key.size()) << first.log;
    std::string unixBase = CacheUnixPath() + "/" + key;
    EXPECT_TRUE(WaitFor(unixBase + ".size")) << (access((unixBase + ".log").c_str(), F_OK) == 0
                                                     ? ReadFile(unixBase + ".log")
                                                     : std::string("no builder's log"));
}
