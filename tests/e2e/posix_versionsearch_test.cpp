// The Linux launcher finding a runtime by the least version row 1 names
// ("17+"): JAVA_HOME first, then the newest qualifying runtime installed
// under /usr/lib/jvm (the machine's real JDKs), or under a fixture root the
// tests name with _JAVA_LAUNCHER_RUNTIMES_DIR; what the user sees when none
// qualifies.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "posix_expect.h"
#include "posix_rig.h"

using namespace expect;

namespace {

// The newest runtime of the machine's /usr/lib/jvm, as the tests know them.
std::string NewestInstalled() {
    return !Temurin25Home().empty() ? Temurin25Home() : Real(JdkHome());
}


std::string NoRuntimeBox(const std::string& minimum) {
    return Box("Error: could not find a Java runtime of version " + minimum + " or later.");
}

// A launcher copy whose jpif file names only the selector.
std::string InstallWithSelector(const std::string& dir, const std::string& selector) {
    std::string tool = InstallLauncher(dir);
    WriteJpif(dir + "/tool.jpif", {selector});
    return tool;
}

// A copy of the machine's JDK 17 with a release file of its own.
std::string FakeRuntime(const std::string& home, const std::string& release) {
    MakeJdkCopy(home, JdkHome());
    unlink((home + "/release").c_str());
    if (!release.empty()) WriteFile(home + "/release", release);
    return home;
}

}  // namespace

TEST(PosixVersionSearch, TheNewestInstalledRuntimeRuns) {
    std::string dir = Real(NewTestDir("vsearch"));
    std::string tool = InstallWithSelector(dir, "17+");
    ProcessResult result = Launch({tool, {"-cp", Classes(), "app.Main", "x"}, {}, "", "", true});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(NewestInstalled(), ChosenHome(result.out));
    std::string app = AppOutput({"x"}, Classes(), "app.Main");
    ASSERT_GE(result.out.size(), app.size());
    EXPECT_EQ(app, result.out.substr(result.out.size() - app.size()));
    EXPECT_EQ("", result.err);
}

TEST(PosixVersionSearch, JavaHomeWinsWhenItQualifies) {
    std::string dir = Real(NewTestDir("vsearch-home"));
    std::string tool = InstallWithSelector(dir, "11+");
    struct Case {
        const char* name;
        std::string javaHome;
        std::string chosen;
    } cases[] = {
        {"JAVA_HOME of JDK 17, though a newer one may be installed", JdkHome(), JdkHome()},
        {"JAVA_HOME too old for 11+: the newest installed",
         FakeRuntime(dir + "/old", "JAVA_VERSION=\"1.8.0_381\"\n"), NewestInstalled()},
        {"JAVA_HOME empty", "", NewestInstalled()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult result = Launch({tool, {"-fullversion"}, {{"JAVA_HOME", c.javaHome}}, "", "", true});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(c.chosen, ChosenHome(result.out));
    }
}

TEST(PosixVersionSearch, NothingQualifiesGivesTheBoxAndStatus2) {
    std::string dir = Real(NewTestDir("vsearch-none"));
    std::string tool = InstallWithSelector(dir, "99+");
    ProcessResult result = Launch({tool, {}, {}, ""});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("", result.out);
    std::string expected;
    for (const std::string& home : {Real(JdkHome()), Temurin25Home()}) {
        if (home.empty()) continue;
        std::smatch match;
        std::string release = ReadFile(home + "/release");
        ASSERT_TRUE(std::regex_search(release, match, std::regex("(^|\n)JAVA_VERSION=\"([^\"]*)\"")));
        expected += "Java runtime refused: " + home + ", version " + match[2].str() + ": too old\n";
    }
    // Other directories of the machine's /usr/lib/jvm hold no runtime and
    // are no candidates; each real JDK is refused once, whatever links
    // name it.
    EXPECT_EQ(expected + NoRuntimeBox("99"), result.err);
}

// A root of installed runtimes made by the test: every kind of directory
// it can hold, and the reasons for refusing each.
TEST(PosixVersionSearch, FixtureRootOfRuntimesAndTheirRefusals) {
    std::string dir = Real(NewTestDir("vsearch-root"));
    std::string root = dir + "/jvm";
    MakeDir(root);
    FakeRuntime(root + "/jdk-11", "JAVA_VERSION=\"11.0.2\"\nOS_ARCH=\"amd64\"\n");
    FakeRuntime(root + "/jdk-17.0.9", "JAVA_VERSION=\"17.0.9\"\n");
    FakeRuntime(root + "/jdk-17.0.10", "JAVA_VERSION=\"17.0.10\"\nOS_ARCH=\"x86_64\"\n");
    FakeRuntime(root + "/arm-21", "JAVA_VERSION=\"21\"\nOS_ARCH=\"aarch64\"\n");
    FakeRuntime(root + "/binary", std::string("\x7f" "ELF\0\1\2JAVA_VERSION=\"30\"\n", 23));
    FakeRuntime(root + "/no-release", "");
    MakeDir(root + "/docs-only");
    WriteFile(root + "/not-a-directory", "x");
    Symlink(root + "/jdk-17.0.10", root + "/jdk-17-link");
    // A JDK 8: the runtime in jre, the release file above it.
    MakeDir(root + "/jdk8");
    MakeJdkCopy(root + "/jdk8/jre", JdkHome());
    unlink((root + "/jdk8/jre/release").c_str());
    WriteFile(root + "/jdk8/release", "JAVA_VERSION=\"1.8.0_381\"\n");

    std::string tool = InstallLauncher(dir);
    const std::vector<std::pair<std::string, std::string>> env = {{"_JAVA_LAUNCHER_RUNTIMES_DIR", root}};
    struct Case {
        const char* name;
        std::string selector;
        int status;
        std::string chosen, err;
    } cases[] = {
        {"17+: the newest, by number, counted once", "17+", 0, root + "/jdk-17.0.10", ""},
        {"1.8+: still the newest", "1.8+", 0, root + "/jdk-17.0.10", ""},
        {"17.0.10+ is met exactly", "17.0.10+", 0, root + "/jdk-17.0.10", ""},
        {"21+: nothing qualifies", "21+", 2, "<none>",
         "Java runtime refused: " + root + "/arm-21, version 21: other architecture (aarch64)\n"
         "Java runtime refused: " + root + "/binary: no version in a release file\n"
         "Java runtime refused: " + root + "/jdk-11, version 11.0.2: too old\n"
         "Java runtime refused: " + root + "/jdk-17.0.10, version 17.0.10: too old\n"
         "Java runtime refused: " + root + "/jdk-17.0.9, version 17.0.9: too old\n"
         "Java runtime refused: " + root + "/jdk8 -> " + root + "/jdk8/jre, version 1.8.0_381: too old\n" +
             NoRuntimeBox("21")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteJpif(dir + "/tool.jpif", {c.selector});
        ProcessResult result = Launch({tool, {"-fullversion"}, env, "", "", true});
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(c.chosen, ChosenHome(result.out));
        if (c.status == 0)
            EXPECT_EQ("tool full version \"1.4\"\n", result.err) << "the fake release files name no runtime version";
        else
            EXPECT_EQ(c.err, result.err);
    }
}

// JAVA_HOME values that name no runtime, and the reasons given.
TEST(PosixVersionSearch, JavaHomeThatCannotBeUsed) {
    std::string dir = Real(NewTestDir("vsearch-badhome"));
    std::string empty = dir + "/empty-root";
    MakeDir(empty);
    WriteFile(dir + "/file", "x");
    FakeRuntime(dir + "/huge", "JAVA_VERSION_X=\"1\"\n" + std::string(2 << 20, '#') + "\nJAVA_VERSION=\"17\"\n");
    std::string tool = InstallWithSelector(dir, "17+");
    struct Case {
        std::string javaHome, line;
    } cases[] = {
        {"", "JAVA_HOME -> : not a full path"},
        {"relative/jdk", "JAVA_HOME -> relative/jdk: not a full path"},
        {dir + "/file", "JAVA_HOME -> " + dir + "/file: no runtime at the path"},
        {dir + "/missing", "JAVA_HOME -> " + dir + "/missing: no runtime at the path"},
        {dir + "/huge", "JAVA_HOME -> " + dir + "/huge: no version in a release file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.javaHome);
        ProcessResult result =
            Launch({tool, {}, {{"JAVA_HOME", c.javaHome}, {"_JAVA_LAUNCHER_RUNTIMES_DIR", empty}}, ""});
        EXPECT_EQ(2, result.status);
        EXPECT_EQ("Java runtime refused: " + c.line + "\n" + NoRuntimeBox("17"), result.err);
    }
}

// Row 1 of any other form keeps its meaning: no JAVA_HOME, no search.
TEST(PosixVersionSearch, OtherSelectorsNeverSearch) {
    std::string dir = Real(NewTestDir("vsearch-other"));
    std::string tool = InstallLauncher(dir);
    for (const char* selector : {"17", "1.4", "17 +", "+17", "17++"}) {
        SCOPED_TRACE(selector);
        WriteJpif(dir + "/tool.jpif", {selector});
        ProcessResult result = Launch({tool, {}, {{"JAVA_HOME", JdkHome()}}, ""});
        EXPECT_EQ(2, result.status);
        EXPECT_EQ("Error opening registry key 'Software\\JavaSoft\\Java Runtime Environment'\n"
                  "Error: could not find libjava.so\n" +
                      Box("Error: could not find Java 2 Runtime Environment."),
                  result.err);
    }
}

