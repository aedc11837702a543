// launcher.exe under Wine with runtimes laid out as Java 8 and Java 9+
// ship them: jvm.cfg in lib when the architecture's own directory has none,
// the "-client IGNORE" row, bin\server alone, and the version options read
// from the runtime's release file through the stub VM's VersionProps.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <functional>

#include "wine_stub_layout.h"

namespace {

const std::string kDestroyed = "stubjvm: DestroyJavaVM";
const std::string kFatal = "Fatal exception occurred.  Program will exit.";

// The architecture's own jvm.cfg of a runtime home the rig made
// (lib\<arch>\jvm.cfg), found by looking, as a Unix path.
std::string ArchConfigPath(const std::string& home) {
    std::string found;
    DIR* lib = opendir((home + "/lib").c_str());
    if (lib == nullptr) return found;
    while (dirent* entry = readdir(lib)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (StubFileExists(home + "/lib/" + name + "/jvm.cfg")) found = home + "/lib/" + name + "/jvm.cfg";
    }
    closedir(lib);
    EXPECT_NE("", found) << "no lib\\<arch>\\jvm.cfg in " << home;
    return found;
}

// Turns the rig's runtime home into the Java 9+ layout: lib\jvm.cfg
// holding cfg and no architecture directory under lib.
void MakeModernLayout(const std::string& home, const std::string& cfg) {
    std::string own = ArchConfigPath(home);
    unlink(own.c_str());
    rmdir(own.substr(0, own.rfind('/')).c_str());
    WriteFile(home + "/lib/jvm.cfg", cfg);
}

std::string WindowsPathOf(const std::string& unixPath) {
    return WinePath(unixPath);
}

}  // namespace

// Where the runtime's VM table is read from, and what the user sees when it
// cannot be read: the architecture's own file always wins; lib\jvm.cfg is
// read only when nothing at all exists at the first path; every failure
// names the first path.
TEST(WineModernLayout, VmTableComesFromTheArchitecturesFileElseFromLib) {
    struct Case {
        const char* name;
        std::function<void(const std::string& home)> prepare;
        int status;
        std::string box;    // <F>: the architecture's own path; empty: no box
        std::string vmLine; // the "JVM path is" line's library, relative to the home
        std::string err;    // <L>: lib\jvm.cfg
    } cases[] = {
        {"both files: the architecture's own is read",
         [](const std::string& home) { WriteFile(home + "/lib/jvm.cfg", "-server KNOWN\r\n"); }, 0, "",
         "\\bin\\client\\jvm.dll", ""},
        {"only lib\\jvm.cfg: the Java 9+ layout",
         [](const std::string& home) { MakeModernLayout(home, "-server KNOWN\r\n-client IGNORE\r\n"); }, 0, "",
         "\\bin\\server\\jvm.dll", ""},
        {"warnings name lib\\jvm.cfg when it is the file read",
         [](const std::string& home) { MakeModernLayout(home, "server KNOWN\r\n-client IGNORE\r\n"); }, 4,
         "Error: no `erver' JVM at `<H>\\bin\\erver\\jvm.dll'.", "",
         "Warning: no leading - on line 1 of `<L>'\r\n"},
        {"the architecture's path is a directory: it exists, and cannot be opened",
         [](const std::string& home) {
             std::string own = ArchConfigPath(home);
             unlink(own.c_str());
             MakeDirs(own);
             WriteFile(home + "/lib/jvm.cfg", "-server KNOWN\r\n");
         },
         1, "Error: could not open `<F>'", "", ""},
        {"lib\\jvm.cfg cannot be opened either",
         [](const std::string& home) {
             MakeModernLayout(home, "");
             unlink((home + "/lib/jvm.cfg").c_str());
             MakeDirs(home + "/lib/jvm.cfg");
         },
         1, "Error: could not open `<F>'", "", ""},
        {"neither exists",
         [](const std::string& home) {
             MakeModernLayout(home, "");
             unlink((home + "/lib/jvm.cfg").c_str());
         },
         1, "Error: could not open `<F>'", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.args = {"app.Main"};
        launch.env = {{"STUBJVM_CLASSES", "app/Main"}};
        launch.trace = true;
        std::string ownPath;
        StubOutcome outcome = RunStubLaunch("modern-cfg", launch, [&](StubOutcome& o) {
            ownPath = WindowsPathOf(ArchConfigPath(o.home));
            c.prepare(o.home);
        });
        const WineResult& result = outcome.result;
        std::string home = WinePath(outcome.home);
        auto fill = [&](const std::string& text) {
            return FillMarks(text, {{"<F>", ownPath}, {"<L>", home + "\\lib\\jvm.cfg"}, {"<H>", home}});
        };
        EXPECT_EQ(c.status, result.status);
        // A launch that reaches the VM destroys it at the end.
        EXPECT_EQ(fill(c.err) + (c.status == 0 ? kDestroyed + "\n" : ""), result.err);
        if (c.box.empty()) {
            EXPECT_TRUE(result.boxes.empty());
            EXPECT_NE(std::string::npos, result.out.find(Crlf("JVM path is " + home + c.vmLine + "\n")))
                << result.out;
            EXPECT_EQ("main app/Main args=", StubMainLine(outcome.dir + "/stub.log"));
        } else {
            HasOnlyBox(result, fill(c.box));
        }
    }
}

// A Java 9+ runtime, and a 64-bit Java 8 one in lib\<arch>, ship the server
// VM only: every way of asking for the client VM they mark IGNORE runs the
// default, without a word; the usage text does not offer it.
TEST(WineModernLayout, IgnoredClientRunsTheServerVm) {
    const std::string cfg = "-server KNOWN\r\n-client IGNORE\r\n-hotspot ALIASED_TO -client\r\n";
    for (bool java8 : {false, true}) {
        for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
                 {"-client", "app.Main"}, {"-J-client", "app.Main"}, {"-hotspot", "app.Main"}, {"app.Main"}}) {
            SCOPED_TRACE(std::string(java8 ? "Java 8 layout " : "Java 9+ layout ") + args[0]);
            StubLaunch launch;
            launch.args = args;
            launch.vmTypes = {"server"};
            launch.env = {{"STUBJVM_CLASSES", "app/Main"}};
            StubOutcome outcome = RunStubLaunch("modern-ignore", launch, [&](StubOutcome& o) {
                if (java8)
                    WriteFile(ArchConfigPath(o.home), cfg);
                else
                    MakeModernLayout(o.home, cfg);
            });
            EXPECT_EQ(0, outcome.result.status);
            EXPECT_EQ("", outcome.result.out);
            EXPECT_EQ(kDestroyed + "\n", outcome.result.err);
            EXPECT_TRUE(outcome.result.boxes.empty());
            EXPECT_EQ("main app/Main args=", StubMainLine(outcome.dir + "/stub.log"));
        }
    }
    StubLaunch help;
    help.args = {"-help"};
    help.vmTypes = {"server"};
    StubOutcome usage = RunStubLaunch("modern-usage", help, [&](StubOutcome& o) { MakeModernLayout(o.home, cfg); });
    EXPECT_EQ(0, usage.result.status);
    EXPECT_EQ(Crlf("Usage: tool.exe [-options] class [args...]\n"
                   "           (to execute a class)\n"
                   "   or  tool.exe [-options] -jar jarfile [args...]\n"
                   "           (to execute a jar file)\n"
                   "\n"
                   "where options include:\n"
                   "    -server\t  to select the \"server\" VM\n"
                   "    -hotspot\t  is a synonym for the \"client\" VM  [deprecated]\n"
                   "                  The default VM is server.\n"
                   "\n" +
                   UsageOptionsText(';')),
              usage.result.out);
}

// The version options on a runtime whose release file says Java 17: the
// report comes from VersionProps.print(true) on standard error; when that
// fails the missing sun.misc.Version is described as on any runtime.
// Without a release file of 9 or later VersionProps is never asked for.
TEST(WineModernLayout, VersionOptionsFollowTheReleaseFile) {
    const std::string release17 = "JAVA_VERSION=\"17.0.2\"\r\nJAVA_RUNTIME_VERSION=\"17.0.2+8\"\r\n";
    struct Case {
        const char* name;
        std::string release;  // empty: no release file
        std::vector<std::string> args;
        std::string classes, fail;
        int status;
        std::string out;
        std::vector<std::string> events;  // stderr lines and boxes, in order
        std::vector<std::string> logged;  // lines the stub logged after the creation, in order
    } cases[] = {
        {"-version", release17, {"-version"}, "java/lang/VersionProps", "", 0, "",
         {"stub VM version 17", kDestroyed},
         {"FindClass sun/misc/Version", "throw java.lang.NoClassDefFoundError: sun/misc/Version", "ExceptionClear", "FindClass java/lang/VersionProps",
          "GetStaticMethodID java/lang/VersionProps print (Z)V", "versionprops printed err=1"}},
        {"-showversion runs main after the report", release17, {"-showversion", "app.Main", "a"},
         "app/Main;java/lang/VersionProps", "", 0, "", {"stub VM version 17", "", kDestroyed}, {}},
        {"sun/misc/Version still comes first", release17, {"-version"}, "sun/misc/Version;java/lang/VersionProps",
         "", 0, "stub VM version 1.4\n", {kDestroyed}, {}},
        {"no VersionProps: the first failure is described", release17, {"-version"}, "", "", 1, "",
         {"Exception in thread \"main\" java.lang.NoClassDefFoundError: sun/misc/Version", kDestroyed,
          "BOX:" + kFatal},
         {"FindClass java/lang/VersionProps", "throw java.lang.NoClassDefFoundError: java/lang/VersionProps",
          "ExceptionClear", "Throw java.lang.NoClassDefFoundError: sun/misc/Version"}},
        {"VersionProps.print throws: the first failure is described", release17, {"-version"},
         "java/lang/VersionProps", "versionprops", 1, "",
         {"Exception in thread \"main\" java.lang.NoClassDefFoundError: sun/misc/Version", kDestroyed,
          "BOX:" + kFatal},
         {"throw java.lang.InternalError: versionprops", "ExceptionClear",
          "Throw java.lang.NoClassDefFoundError: sun/misc/Version"}},
        {"no release file: as on any old runtime", "", {"-version"}, "java/lang/VersionProps", "", 1, "",
         {"Exception in thread \"main\" java.lang.NoClassDefFoundError: sun/misc/Version", kDestroyed,
          "BOX:" + kFatal},
         {}},
        {"a release file of Java 8", "JAVA_VERSION=\"1.8.0_381\"\r\n", {"-version"}, "java/lang/VersionProps", "",
         1, "",
         {"Exception in thread \"main\" java.lang.NoClassDefFoundError: sun/misc/Version", kDestroyed,
          "BOX:" + kFatal},
         {}},
        {"-fullversion names the runtime's version", release17, {"-fullversion"}, "", "", 0, "",
         {"tool.exe full version \"17.0.2+8\""}, {}},
        {"-fullversion without a release file", "", {"-fullversion"}, "", "", 0, "",
         {"tool.exe full version \"1.4\""}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.args = c.args;
        if (!c.classes.empty()) launch.env.push_back({"STUBJVM_CLASSES", c.classes});
        if (!c.fail.empty()) launch.env.push_back({"STUBJVM_FAIL", c.fail});
        StubOutcome outcome = RunStubLaunch("modern-version", launch, [&](StubOutcome& o) {
            if (!c.release.empty()) WriteFile(o.home + "/release", c.release);
        });
        EXPECT_EQ(c.status, outcome.result.status);
        EXPECT_EQ(c.out, outcome.result.out);
        EXPECT_EQ(c.events, outcome.result.errEvents);
        std::vector<std::string> after = StubLogAfterCreate(outcome);
        size_t next = 0;
        for (const std::string& line : c.logged) {
            while (next < after.size() && after[next] != line) next++;
            EXPECT_LT(next, after.size()) << "not logged in order: " << line;
        }
        bool askedForProps = false;
        for (const std::string& line : after) askedForProps |= line == "FindClass java/lang/VersionProps";
        bool modern = !c.release.empty() && c.release.find("1.8") == std::string::npos;
        bool propsReached = modern && c.classes.find("sun/misc/Version") == std::string::npos &&
                            c.args[0] != "-fullversion";
        EXPECT_EQ(propsReached, askedForProps);
    }
}
