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

#include <chrono>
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
    EXPECT_EQ(std::to_string(archive.size()) + "\n" + "app.Main\n", ReadFile(unixBase + ".size"));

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
    // The builder has ended when the job is gone.
    std::string classList = OptionsOf(first.stub)[3];
    std::string pid = classList.substr(classList.find(key) + 33);
    pid = pid.substr(0, pid.find('.'));
    ASSERT_TRUE(WaitForGone(unixBase + "." + pid + ".job"));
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
