// The launch log of launcher.exe under Wine: JPIF_LAUNCHER_LOG names a file
// (a Windows full path) each launch appends its account to. Every failing
// launch leaves its reason there, the registry's refusals and a VM library
// of the other architecture included; streams, boxes and statuses are the
// same with the log and without it.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "wine_launch.h"

namespace {

// Reduces a log to the third part of its lines, so the two numbers in front, which can differ from
// run to run, never enter a comparison: "412 7ms calling main" gives "calling main". A line of
// another form fails the test but does not stop it, and the remaining lines are still gathered.
std::vector<std::string> Facts(const std::string& log) {
    // The optional CR stands outside the third group, so lines match with or without it and the
    // facts never end in one.
    static const std::regex line("([0-9]+) ([0-9]+)ms (.*)\r?");
    std::vector<std::string> facts;
    for (const std::string& text : Lines(log)) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(text, match, line)) << "not a log line: " << text;
        // A failed regex_match leaves match empty, and reading group 3 would then add an empty
        // fact.
        if (!match.empty()) facts.push_back(match[3].str());
    }
    return facts;
}

// Makes one text of the lines, so that a whole account is compared at once and a failure shows it
// line by line.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string OtherArch() {
    return WinLauncherArch() == "win64" ? "win32" : "win64";
}

// One way for a launch to fail. When prepare runs, the launcher is already installed and the
// registry's record of a runtime is cleared, so it adds just what its case needs. The reasons may
// stand anywhere in the log and in any order; "<text>" in one stands for words of the system that
// are not compared.
struct LogCase {
    const char* name;
    // Lays out dir (the launcher is dir/app/bin/tool.exe) and the registry.
    std::function<void(const std::string& dir)> prepare;
    std::vector<std::string> args;
    std::vector<std::string> reasons;  // <D>: the directory's Windows path
};

// The launcher's own words on a VM library of the other architecture.
std::string OtherArchLine() {
    return WinLauncherArch() == "win64"
               ? "a 32-bit VM library cannot be loaded by this 64-bit launcher: use the 32-bit launcher "
                 "(win32\\launcher.exe)"
               : "a 64-bit VM library cannot be loaded by this 32-bit launcher: use the 64-bit launcher "
                 "(win64\\launcher.exe)";
}

// Lays out a runtime the launcher can load and a jpif file naming it, for cases that then break a
// single part of it. Those cases must call this first, since they overwrite or remove files it
// makes.
void RuntimeAt(const std::string& dir, const std::string& cfg = "-client KNOWN\r\n") {
    MakeWinRuntimeHome(dir + "/rt", cfg, {"client"});
    WriteWinJpif(dir + "/app/bin/tool.jpif", {WinePath(dir + "/rt"), "app.Main"});
}

}  // namespace

// Launches each case twice from the same layout, without the log and then with it. The two results
// must agree, and the log must then hold the case's reasons between its opening and closing lines.
TEST(WineLaunchLog, EveryFailureLeavesItsReason) {
    // The same key in two spellings: the launcher's log writes the root out in full, while the
    // values are added under the short HKLM.
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\JavaSoft\\Java Runtime Environment";
    const std::string regKey = "HKLM\\Software\\JavaSoft\\Java Runtime Environment";
    const std::vector<LogCase> cases = {
        {"no jpif file and no jar", [](const std::string&) {}, {},
         {"mode: none, since no jpif file gave rows and the executable is of its plain size",
          "outcome: exit status 6"}},
        {"a jpif file with a byte-order mark",
         [](const std::string& dir) {
             RuntimeAt(dir);
             // Replaces the jpif file RuntimeAt wrote. The mark is the three bytes EF BB BF, so
             // row 1 no longer begins with the path's own first character.
             WriteFile(dir + "/app/bin/tool.jpif", "\xef\xbb\xbf" + WinePath(dir + "/rt") + "\r\n");
         },
         {},
         {"jpif row 1 begins with a UTF-8 byte-order mark, which is read as part of the row: save the file "
          "without it"}},
        {"a runtime path that holds no runtime",
         [](const std::string& dir) { WriteWinJpif(dir + "/app/bin/tool.jpif", {WinePath(dir + "/nojre")}); }, {},
         {"probe <D>\\nojre\\bin\\java.dll: missing",
          "outcome: exit status 2: Error: could not find Java 2 Runtime Environment."}},
        {"no registry key", [](const std::string& dir) { WriteWinJpif(dir + "/app/bin/tool.jpif", {"1.4"}); }, {},
         {"registry key " + key + ": missing"}},
        {"CurrentVersion of the wrong type",
         [&](const std::string& dir) {
             // A row such as 1.4 names a version instead of a path, which sends the launcher to
             // the registry for the runtime's home.
             WriteWinJpif(dir + "/app/bin/tool.jpif", {"1.4"});
             LauncherRegAdd(regKey, "CurrentVersion", "REG_DWORD", "14");
         },
         {}, {"registry value " + key + "\\CurrentVersion: not of type REG_SZ"}},
        {"CurrentVersion too long",
         [&](const std::string& dir) {
             WriteWinJpif(dir + "/app/bin/tool.jpif", {"1.4"});
             // The 300 digits differ from 1.4 as well, but the expected reason is the length: a
             // value that is too long is not reported as another version.
             LauncherRegAdd(regKey, "CurrentVersion", "REG_SZ", std::string(300, '1'));
         },
         {}, {"registry value " + key + "\\CurrentVersion: too long"}},
        {"CurrentVersion of another version",
         [&](const std::string& dir) {
             WriteWinJpif(dir + "/app/bin/tool.jpif", {"1.4"});
             LauncherRegAdd(regKey, "CurrentVersion", "REG_SZ", "1.8");
         },
         {}, {"registry value " + key + "\\CurrentVersion: 1.8, but 1.4 is required"}},
        {"no JavaHome",
         [&](const std::string& dir) {
             WriteWinJpif(dir + "/app/bin/tool.jpif", {"1.4"});
             // CurrentVersion agrees with the row here, so the lookup goes on to the version's own
             // key.
             LauncherRegAdd(regKey, "CurrentVersion", "REG_SZ", "1.4");
             // Adding some other value creates the 1.4 key, so that what is missing is the
             // JavaHome value within a key that exists.
             LauncherRegAdd(regKey + "\\1.4", "MicroVersion", "REG_SZ", "2");
         },
         {},
         {"registry value " + key + "\\CurrentVersion: 1.4", "registry value " + key + "\\1.4\\JavaHome: missing"}},
        {"a version search that finds nothing",
         [](const std::string& dir) { WriteWinJpif(dir + "/app/bin/tool.jpif", {"99+"}); }, {},
         {"runtime selector 99+: a least version", "no runtime found",
          "outcome: exit status 2: Error: could not find a Java runtime of version 99 or later."}},
        {"a runtime without jvm.cfg",
         [](const std::string& dir) {
             RuntimeAt(dir);
             // MakeWinRuntimeHome writes jvm.cfg in the architecture's folder and none directly in
             // lib, so with this file gone both places named in the reason are empty.
             unlink(WinVmConfigFile(dir + "/rt").c_str());
         },
         {},
         {"jvm.cfg " + WinVmConfigPath("<D>\\rt") + ": missing, and <D>\\rt\\lib\\jvm.cfg cannot be opened",
          "outcome: exit status 1: Error: could not open `" + WinVmConfigPath("<D>\\rt") + "'"}},
        {"a VM library of the other architecture",
         [](const std::string& dir) {
             RuntimeAt(dir);
             // Overwrites the stub VM with the other build's, under the same name: the library is
             // found where jvm.cfg leads, and the failure comes at loading.
             CopyFile(WinBuildDir(OtherArch()) + "/fixtures/stubjvm/full/jvm.dll", dir + "/rt/bin/client/jvm.dll",
                      0755);
         },
         {}, {"VM library did not load: system error 193: <text>", OtherArchLine()}},
        {"a VM library that is no library",
         [](const std::string& dir) {
             RuntimeAt(dir);
             // Plain text gives the same system error 193 as a library of the other architecture,
             // so the launcher's second line is what tells the two cases apart.
             WriteFile(dir + "/rt/bin/client/jvm.dll", "not a library\r\n");
         },
         {},
         {"VM library did not load: system error 193: <text>",
          "VM library <D>\\rt\\bin\\client\\jvm.dll is no library this launcher can read",
          "outcome: exit status 6: Error loading: <D>\\rt\\bin\\client\\jvm.dll"}},
        {"a main class that is missing", [](const std::string& dir) { RuntimeAt(dir); }, {},
         {"main class app.Main: not found",
          "outcome: exit status 1: Could not find the main class. Program will exit."}},
    };
    // Without the other architecture's build its case is left out, the
    // others still run, and the test then says it skipped.
    bool otherArchSkipped = false;
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is recognised by its name, so the text here and in the table must be changed
        // together.
        if (std::string(c.name) == "a VM library of the other architecture" && !WinBuildGiven(OtherArch())) {
            otherArchSkipped = true;
            continue;
        }
        std::string dir = NewWinTestDir("log-fail");
        std::string tool = InstallWinLauncher(dir + "/app/bin");
        // The registry outlives a launch, so values added by an earlier case would still be found.
        // This has to come before prepare, which may add the case's own.
        ClearRegisteredRuntime();
        c.prepare(dir);
        std::string logPath = dir + "/launch.log";
        WineResult plain = WinLaunch({tool, c.args, {}, dir});
        WineResult logged = WinLaunch({tool, c.args, {{"JPIF_LAUNCHER_LOG", WinePath(logPath)}}, dir});
        EXPECT_EQ(plain.status, logged.status);
        EXPECT_EQ(plain.out, logged.out);
        EXPECT_EQ(plain.err, logged.err);
        // Message boxes appear among these events as "BOX:<text>", so this also compares what a
        // windowed launcher shows.
        EXPECT_EQ(plain.errEvents, logged.errEvents);
        std::vector<std::string> facts = Facts(ReadFile(logPath));
        for (const std::string& marked : c.reasons) {
            std::string reason = FillMarks(marked, {{"<D>", WinePath(dir)}});
            bool found = false;
            // For "VM library did not load: system error 193: <text>" this is 43: a fact must
            // share those 43 characters and be longer, so that some system text follows. A reason
            // without the mark gives npos and must equal a fact whole.
            size_t text = reason.find("<text>");
            for (const std::string& fact : facts) {
                // The system's own text follows the code; only the code and
                // the launcher's words are compared.
                found |= text != std::string::npos ? fact.compare(0, text, reason, 0, text) == 0 &&
                                                         fact.size() > text
                                                   : fact == reason;
            }
            EXPECT_TRUE(found) << "missing: " << reason << "\nlog:\n" << Joined(facts);
        }
        // Ends the test on an empty log, since facts[0] and facts.back() below need at least one
        // element.
        ASSERT_FALSE(facts.empty());
        EXPECT_EQ("launcher " + WinePath(tool), facts[0]);
        // 21 is the length of "outcome: exit status ", so this accepts any status; cases that fix
        // the status and message list the full line among their reasons.
        EXPECT_EQ(0, facts.back().compare(0, 21, "outcome: exit status ")) << facts.back();
    }
    // Leaves no registered runtime behind for tests that run later in the same prefix.
    ClearRegisteredRuntime();
    if (otherArchSkipped) GTEST_SKIP() << "the other architecture's build was not given to the tests";
}

// One whole account of a launch that runs main through the stub VM.
TEST(WineLaunchLog, ASuccessfulLaunchGivesTheWholeAccount) {
    std::string dir = NewWinTestDir("log-run");
    std::string tool = InstallWinLauncher(dir + "/app/bin");
    // Two entries but a library for client alone: the first entry is the default, so server is
    // listed in the log and never loaded.
    MakeWinRuntimeHome(dir + "/rt", "-client KNOWN\r\n-server KNOWN\r\n", {"client"});
    std::string home = WinePath(dir + "/rt");
    // The property's value must not reach the log, which is expected to show "***" both for the
    // jpif row and for the VM option made from it.
    WriteWinJpif(dir + "/app/bin/tool.jpif", {home, "-Ddb.password=hunter2", "app.Main"});
    std::string logPath = dir + "/launch.log";
    // One argument containing a space, so the log must count 1. STUBJVM_CLASSES lets the stub find
    // app/Main; without it the launch would end as in the missing main class case.
    WineResult result = WinLaunch({tool,
                                   {"private words"},
                                   {{"JPIF_LAUNCHER_LOG", WinePath(logPath)}, {"STUBJVM_CLASSES", "app/Main"}},
                                   dir});
    EXPECT_EQ(0, result.status);
    const std::string d = WinePath(dir);
    // The installed copy has nothing appended, so its size equals the recorded plain size and one
    // number serves both lines.
    const std::string size = std::to_string(RecordedWinPlainSize());
    // Unlike the failure cases, the order and the absence of further lines count here. The
    // launcher lies in app\bin, so its home is app, and that folder and its jre are probed before
    // the path from the jpif file is used.
    std::vector<std::string> expected = {
        "launcher " + WinePath(tool),
        "command line: 1 arguments after the program's name",
        "jpif file " + d + "\\app\\bin\\tool.jpif: opened",
        "jpif row 1: " + home,
        "jpif row 2: -Ddb.password=***",
        "jpif row 3: app.Main",
        "jpif file: 3 rows",
        "plain size " + size + " (of the build)",
        "executable size " + size,
        "mode: jpif, from the jpif file's 3 rows",
        "launcher home " + d + "\\app",
        "probe " + d + "\\app\\bin\\java.dll: missing",
        "probe " + d + "\\app\\jre\\bin\\java.dll: missing",
        "runtime selector " + home + ": a path",
        "probe " + home + "\\bin\\java.dll: exists",
        "runtime home " + home,
        "jvm.cfg " + WinVmConfigPath(home) + ": reading",
        "jvm.cfg entry 0: -client KNOWN",
        "jvm.cfg entry 1: -server KNOWN",
        "VM type client: the default, the first entry of jvm.cfg",
        "VM library " + home + "\\bin\\client\\jvm.dll: exists",
        "loading the VM library " + home + "\\bin\\client\\jvm.dll",
        "VM library loaded",
        "class to run: app.Main",
        "VM option 0: -Djava.class.path=.",
        "VM option 1: -Ddb.password=***",
        "VM option 2: -Dsun.java.command=app.Main (and 1 application arguments)",
        "creating the VM with 3 options",
        "JNI_CreateJavaVM returned 0",
        "application arguments: 1",
        "main class app.Main, as named",
        "calling main",
        "outcome: exit status 0",
    };
    std::string log = ReadFile(logPath);
    EXPECT_EQ(Joined(expected), Joined(Facts(log)));
    // Searches the raw log, including the parts Facts drops, for the property's value and, below,
    // for the argument's words.
    EXPECT_EQ(std::string::npos, log.find("hunter2"));
    EXPECT_EQ(std::string::npos, log.find("private words"));
}

// A log in a folder past MAX_PATH is written, opened in its \\?\ form as
// every file the launcher opens by a path that long.
TEST(WineLaunchLog, ALogAtAPathPastMaxPathIsWritten) {
    std::string dir = NewWinTestDir("log-long");
    std::string tool = InstallWinLauncher(dir + "/app");
    MakeWinRuntimeHome(dir + "/rt", "-client KNOWN\r\n");
    WriteWinJpif(dir + "/app/tool.jpif", {WinePath(dir + "/rt"), "app.Main"});
    // The names and their slashes add 99 + 99 + 60 + 3 = 261 characters, past MAX_PATH (260)
    // however short dir is, while each name stays below the usual limit of 255 for one.
    std::string folder = dir + "/" + std::string(99, 'd') + "/" + std::string(99, 'e') + "/" + std::string(60, 'f');
    MakeDirs(folder);
    std::string logPath = folder + "/launch.log";
    // Checks the premise on the Windows form of the path, the one the launcher is given; with a
    // shorter path the test would show nothing about long ones.
    ASSERT_LT(260u, WinePath(logPath).size());
    WineResult result = WinLaunch(
        {tool, {}, {{"JPIF_LAUNCHER_LOG", WinePath(logPath)}, {"STUBJVM_CLASSES", "app/Main"}}, dir});
    EXPECT_EQ(0, result.status);
    std::vector<std::string> facts = Facts(ReadFile(logPath));
    ASSERT_FALSE(facts.empty());
    EXPECT_EQ("launcher " + WinePath(tool), facts.front());
    // With the launcher line in front and the outcome at the end, the log was written from start
    // to finish and not merely created.
    EXPECT_EQ("outcome: exit status 0", facts.back());
}
