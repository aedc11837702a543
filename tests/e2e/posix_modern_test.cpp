// Whole launches with the Java 9+ runtimes of the machine, JDK 17 and
// Temurin 25, in every start mode: their jvm.cfg ("-client IGNORE") reads
// without a warning, -client runs the default VM, and the version options
// report the runtime's own version. A runtime whose release file does not
// say 9 or later keeps the old version behaviour.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "posix_expect.h"
#include "posix_rig.h"

using namespace expect;

namespace {

struct ModernJdk {
    const char* name;
    std::string (*home)();
};

// What the JDK's own java program writes for -version: the report the
// launcher must reproduce.
std::string JavaVersionReport(const std::string& jdk) {
    static std::map<std::string, std::string> reports;
    auto found = reports.find(jdk);
    if (found != reports.end()) return found->second;
    ProcessSpec java;
    java.argv = {jdk + "/bin/java", "-version"};
    java.clearEnv = true;
    ProcessResult result = RunProcess(java);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_NE("", result.err);
    return reports[jdk] = result.err;
}

class PosixModernRuntime : public testing::TestWithParam<ModernJdk> {
 protected:
    void SetUp() override {
        jdk_ = GetParam().home();
        if (jdk_.empty()) GTEST_SKIP() << GetParam().name << " is not installed on this machine";
    }
    std::string jdk_;
};

// The three ways a launcher meets its runtime.
enum Mode { JpifPath, InRuntimeBin, AppendedJarBesidePrivateRuntime };

struct Installed {
    std::string tool, home;  // the launcher, and the runtime home it finds
};

Installed Install(Mode mode, const std::string& jdk, const std::string& tag) {
    std::string dir = Real(NewTestDir(tag));
    Installed installed;
    switch (mode) {
        case JpifPath:
            installed.tool = InstallLauncher(dir);
            installed.home = jdk;
            WriteJpif(dir + "/tool.jpif", {jdk});
            break;
        case InRuntimeBin:
            // The launcher home wins over the version the jpif row names.
            installed.tool = InstallLauncherInJdkCopy(dir, "tool", jdk);
            installed.home = dir + "/jdk";
            WriteJpif(dir + "/jdk/bin/tool.jpif", {"1.4"});
            break;
        case AppendedJarBesidePrivateRuntime:
            MakeDir(dir + "/app");
            MakeDir(dir + "/app/bin");
            installed.home = MakeJdkCopy(dir + "/app/jre", jdk);
            installed.tool = dir + "/app/bin/tool";
            WriteFile(installed.tool, ReadFile(BuiltLauncher()) + ReadFile(JavaFixture("app.jar")));
            chmod(installed.tool.c_str(), 0755);
            break;
    }
    return installed;
}

const char* ModeName(Mode mode) {
    return mode == JpifPath ? "jpif naming the runtime"
           : mode == InRuntimeBin ? "launcher in the runtime's bin"
                                  : "appended jar beside a private runtime";
}

TEST_P(PosixModernRuntime, MainRunsInEveryStartModeWithoutAWarning) {
    for (Mode mode : {JpifPath, InRuntimeBin, AppendedJarBesidePrivateRuntime}) {
        SCOPED_TRACE(ModeName(mode));
        Installed installed = Install(mode, jdk_, "modern-run");
        std::vector<std::string> args = {"-cp", Classes(), "app.Main", "a b"};
        std::string expected = AppOutput({"a b"}, Classes(), "app.Main");
        if (mode == AppendedJarBesidePrivateRuntime) {
            // Every argument goes to the application.
            args = {"-client", "a b"};
            expected = AppOutput(args, installed.tool, installed.tool);
        }
        ProcessResult result = Launch({installed.tool, args, {}, ""});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(expected, result.out);
        EXPECT_EQ("", result.err);
    }
}

// The runtime ships no client VM: -client and -J-client pick the server VM
// it has, silently, whether typed or a jpif row.
TEST_P(PosixModernRuntime, ClientRunsTheDefaultVm) {
    for (Mode mode : {JpifPath, InRuntimeBin}) {
        for (const char* client : {"-client", "-J-client"}) {
            SCOPED_TRACE(std::string(ModeName(mode)) + " " + client);
            Installed installed = Install(mode, jdk_, "modern-client");
            ProcessResult result =
                Launch({installed.tool, {client, "-cp", Classes(), "app.Main"}, {}, "", "", true});
            EXPECT_EQ(0, result.status);
            EXPECT_EQ("", result.err);
            std::string vmLine = "JVM path is " + installed.home + "/lib/server/libjvm.so\n";
            EXPECT_NE(std::string::npos, result.out.find(vmLine)) << result.out;
            EXPECT_NE(std::string::npos, result.out.find("jvm.cfg[1] = ->-client<-\n")) << result.out;
            std::string app = AppOutput({}, Classes(), "app.Main");
            ASSERT_GE(result.out.size(), app.size());
            EXPECT_EQ(app, result.out.substr(result.out.size() - app.size()));
        }
    }
}

TEST_P(PosixModernRuntime, VersionOptionsReportTheRuntimesOwnVersion) {
    const std::string report = JavaVersionReport(jdk_);
    const std::string runtimeVersion = ReleaseValue(jdk_, "JAVA_RUNTIME_VERSION");
    for (Mode mode : {JpifPath, InRuntimeBin}) {
        SCOPED_TRACE(ModeName(mode));
        Installed installed = Install(mode, jdk_, "modern-version");
        struct Case {
            const char* name;
            std::vector<std::string> args;
            std::string out, err;
        } cases[] = {
            {"-version", {"-version", "app.Main"}, "", report},
            {"-version after -client", {"-client", "-version"}, "", report},
            {"-showversion goes on to run main", {"-showversion", "-cp", Classes(), "app.Main", "x"},
             AppOutput({"x"}, Classes(), "app.Main"), report + "\n"},
            {"-fullversion", {"-fullversion"}, "", "tool full version \"" + runtimeVersion + "\"\n"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ProcessResult result = Launch({installed.tool, c.args, {}, ""});
            EXPECT_EQ(0, result.status);
            EXPECT_EQ(c.out, result.out);
            EXPECT_EQ(c.err, result.err);
        }
    }
}

// The runtime is told apart by its release file alone: a copy of the JDK
// whose release file is missing or does not say 9 or later gets the old
// version behaviour (no sun.misc.Version: the failure is described, and
// -fullversion names 1.4).
TEST_P(PosixModernRuntime, ReleaseFileDecidesTheVersionBehaviour) {
    struct Case {
        const char* name;
        const char* release;  // NULL: no release file
        bool modern;
        std::string fullVersion;
    } cases[] = {
        {"no release file", nullptr, false, "1.4"},
        {"JAVA_VERSION 1.8", "JAVA_VERSION=\"1.8.0_381\"\nJAVA_RUNTIME_VERSION=\"1.8.0_381-b09\"\n", false, "1.4"},
        {"JAVA_VERSION empty", "JAVA_VERSION=\"\"\nJAVA_RUNTIME_VERSION=\"17.0.15\"\n", false, "1.4"},
        {"JAVA_VERSION unquoted", "JAVA_VERSION=17\nJAVA_RUNTIME_VERSION=\"17.0.15\"\n", false, "1.4"},
        {"JAVA_VERSION 9 without a runtime version", "JAVA_VERSION=\"9\"\n", true, "1.4"},
        {"JAVA_VERSION 17.0.1, CR LF", "JAVA_VERSION=\"17.0.1\"\r\nJAVA_RUNTIME_VERSION=\"17.0.1+12\"\r\n", true,
         "17.0.1+12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = Real(NewTestDir("modern-release"));
        std::string tool = InstallLauncherInJdkCopy(dir, "tool", jdk_);
        WriteJpif(dir + "/jdk/bin/tool.jpif", {"1.4"});
        std::string release = dir + "/jdk/release";
        ASSERT_EQ(0, unlink(release.c_str()));
        if (c.release != nullptr) WriteFile(release, c.release);

        ProcessResult version = Launch({tool, {"-version"}, {}, ""});
        ProcessResult full = Launch({tool, {"-fullversion"}, {}, ""});
        EXPECT_EQ(0, full.status);
        EXPECT_EQ("tool full version \"" + c.fullVersion + "\"\n", full.err);
        if (c.modern) {
            EXPECT_EQ(0, version.status);
            EXPECT_EQ(JavaVersionReport(jdk_), version.err);
        } else {
            EXPECT_EQ(1, version.status);
            EXPECT_EQ("Exception in thread \"main\" java.lang.NoClassDefFoundError: sun/misc/Version",
                      FirstLine(version.err));
            EXPECT_EQ(Box("Fatal exception occurred.  Program will exit."), LastLine(version.err));
        }
        EXPECT_EQ("", version.out);
    }
}

INSTANTIATE_TEST_SUITE_P(Jdks, PosixModernRuntime,
                         testing::Values(ModernJdk{"jdk17", JdkHome}, ModernJdk{"temurin25", Temurin25Home}),
                         [](const testing::TestParamInfo<ModernJdk>& info) { return info.param.name; });

}  // namespace
