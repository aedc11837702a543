// The runtime's own C runtime under Wine: a stub VM library that imports a
// C runtime library of the tests' own (fixtures/stubcrt, under the name a
// real runtime's has), as every jvm.dll for Windows imports its C runtime,
// in the runtime's bin directory and not beside the VM library, with Wine's
// own copy of that library turned off and its placeholder file gone from
// the system directory: a machine without the Visual C++ runtime. The
// launcher loads the runtime's copy before the VM library, and no copy
// planted beside the executable or in the current directory is loaded.
// Each copy of the test library writes its own path to the stub's log when
// it is loaded and when it is called.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "wine_launch.h"

namespace {

// A runtime layout with its C runtime: where the runtime home lies, which
// library it ships, and the stub VM variant that imports it.
struct CrtLayout {
    const char* name;
    const char* library;  // the C runtime's file name
    const char* stub;     // fixtures/stubjvm/<stub>/jvm.dll imports it
    bool privateJre;      // the runtime is the launcher home's jre (Java 8), else <dir>\rt named by row 1
};

const CrtLayout kLayouts[] = {
    {"JDK 11 and later: bin\\vcruntime140.dll", "vcruntime140.dll", "vcruntime140", false},
    {"Java 8 beside the application: jre\\bin\\msvcr100.dll", "msvcr100.dll", "msvcr100", true},
};

// Where a copy of the test library is put.
enum CopyPlace { kRuntimeBin, kBesideExecutable, kCurrentDirectory };

struct CrtCase {
    const char* name;
    std::vector<CopyPlace> copies;
    const char* runtimeCopy = "";  // the fixtures/stubcrt subdirectory of the runtime's copy
    bool vcruntimeOnly = false;    // a case of the vcruntime140 layout alone
};

std::string StubCrt(const std::string& sub, const std::string& library) {
    return WinBuildDir() + "/fixtures/stubcrt/" + (sub.empty() ? "" : sub + "/") + library;
}

struct CrtRun {
    WineResult result;
    std::vector<std::string> stubLog, launchLog;  // launch log facts without pid and time
    std::string home, dir;                        // Windows paths
};


CrtRun RunCrtLayout(const CrtLayout& layout, const CrtCase& c) {
    std::string dir = NewWinTestDir("crt");
    std::string home = layout.privateJre ? dir + "/app/jre" : dir + "/rt";
    MakeWinRuntimeHome(home, "-server KNOWN\r\n", {"server"}, layout.stub);
    std::string tool = InstallWinLauncher(dir + "/app/bin");
    // Row 1 chooses the runtime at <dir>\rt; the launcher home's jre wins
    // over it when there is one.
    WriteWinJpif(dir + "/app/bin/tool.jpif", {layout.privateJre ? "1.8" : WinePath(home), "app.Main"});
    MakeDirs(dir + "/work");
    for (CopyPlace place : c.copies) {
        std::string target = place == kRuntimeBin         ? home + "/bin"
                             : place == kBesideExecutable ? dir + "/app/bin"
                                                          : dir + "/work";
        CopyFile(StubCrt(place == kRuntimeBin ? c.runtimeCopy : "", layout.library),
                 target + "/" + layout.library, 0755);
    }
    std::string base = std::string(layout.library).substr(0, std::string(layout.library).size() - 4);
    WinLaunchSpec spec;
    spec.program = tool;
    spec.cwd = dir + "/work";
    spec.env = {{"WINEDLLOVERRIDES", WineRigDllOverrides() + ";" + base + "=n"},
                {"STUBJVM_LOG", WinePath(dir + "/stub.log")},
                {"STUBJVM_CLASSES", "app/Main"},
                {"JPIF_LAUNCHER_LOG", WinePath(dir + "/launch.log")}};
    CrtRun run;
    run.result = WinLaunch(spec);
    if (access((dir + "/stub.log").c_str(), F_OK) == 0) run.stubLog = Lines(ReadFile(dir + "/stub.log"));
    run.launchLog = LaunchLogFacts(dir + "/launch.log");
    run.home = WinePath(home);
    run.dir = WinePath(dir);
    return run;
}

// The stub log's lines of the test library's copies.
std::vector<std::string> CopyLines(const CrtRun& run) {
    std::vector<std::string> lines;
    for (const std::string& line : run.stubLog)
        if (line.rfind("crt ", 0) == 0) lines.push_back(line);
    return lines;
}

bool HasFact(const CrtRun& run, const std::string& fact) {
    for (const std::string& line : run.launchLog)
        if (line == fact) return true;
    return false;
}

// Whether a fact begins with prefix and goes on (the system's own text
// follows its error code).
bool HasFactStarting(const CrtRun& run, const std::string& prefix) {
    for (const std::string& line : run.launchLog)
        if (line.size() > prefix.size() && line.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

}  // namespace

TEST(WineCRuntime, TheRuntimesOwnCopyIsTheOneLoaded) {
    const std::vector<CrtCase> cases = {
        {"only the runtime's copy", {kRuntimeBin}},
        {"another copy beside the executable", {kRuntimeBin, kBesideExecutable}},
        {"another copy in the current directory", {kRuntimeBin, kCurrentDirectory}},
    };
    for (const CrtLayout& layout : kLayouts) {
        RemoveWinePlaceholders(layout.library);
        for (const CrtCase& c : cases) {
            SCOPED_TRACE(std::string(layout.name) + ": " + c.name);
            CrtRun run = RunCrtLayout(layout, c);
            std::string copy = run.home + "\\bin\\" + layout.library;
            EXPECT_EQ(0, run.result.status) << run.result.err;
            EXPECT_TRUE(run.result.boxes.empty());
            EXPECT_EQ("stubjvm: DestroyJavaVM\n", run.result.err);
            EXPECT_EQ((std::vector<std::string>{"crt loaded " + copy, "crt called " + copy}), CopyLines(run));
            EXPECT_NE(run.stubLog.end(), std::find(run.stubLog.begin(), run.stubLog.end(), "main app/Main args="));
            EXPECT_TRUE(HasFact(run, "C runtime library " + copy + ": loaded"));
            EXPECT_TRUE(HasFact(run, "VM library loaded"));
        }
    }
}

TEST(WineCRuntime, AMissingCRuntimeIsNamedInTheLaunchLog) {
    const std::vector<CrtCase> cases = {
        {"no copy anywhere", {}},
        {"a copy beside the executable only", {kBesideExecutable}},
        {"a copy in the runtime that needs a library nobody has", {kRuntimeBin}, "needsdep", true},
    };
    for (const CrtLayout& layout : kLayouts) {
        RemoveWinePlaceholders(layout.library);
        for (const CrtCase& c : cases) {
            if (c.vcruntimeOnly && std::string(layout.library) != "vcruntime140.dll") continue;
            SCOPED_TRACE(std::string(layout.name) + ": " + c.name);
            CrtRun run = RunCrtLayout(layout, c);
            std::string vmLibrary = run.home + "\\bin\\server\\jvm.dll";
            EXPECT_EQ(6, run.result.status);
            EXPECT_TRUE(HasOnlyBox(run.result, "Error loading: " + vmLibrary));
            EXPECT_EQ("", run.result.err);
            EXPECT_EQ(std::vector<std::string>{}, CopyLines(run));
            EXPECT_TRUE(HasFactStarting(run, "VM library did not load: system error 126: "));
            std::string where = run.home + "\\bin\\server, " + run.home + "\\bin";
            std::string copyLine = "C runtime library " + run.home + "\\bin\\" + layout.library;
            if (std::string(c.runtimeCopy) == "needsdep") {
                EXPECT_TRUE(HasFactStarting(run, copyLine + " did not load: system error 126: "));
                EXPECT_TRUE(HasFact(run, "every library the VM library imports is loaded or found (in " + where +
                                             " or the system directory): a library one of them needs in turn "
                                             "is missing"));
            } else {
                EXPECT_FALSE(HasFactStarting(run, "C runtime library "));
                EXPECT_TRUE(HasFact(run, "the VM library needs " + std::string(layout.library) +
                                             ", found neither in " + where +
                                             " nor the system directory: the runtime is incomplete, or the "
                                             "Visual C++ runtime is missing"));
            }
            ASSERT_FALSE(run.launchLog.empty());
            EXPECT_EQ("outcome: exit status 6: Error loading: " + vmLibrary, run.launchLog.back());
        }
    }
}
