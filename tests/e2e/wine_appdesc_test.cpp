// launcher.exe under Wine: how it finds and reads its jpif file, builds the
// jars path, chooses the start mode and rewrites the argument vector, and
// the launcher name it takes from argv[0]. Full launches use the stub VM
// (its event log shows the VM options and the arguments main received).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <sstream>

#include "wine_launch.h"

namespace {

// Starts copies of the launcher under Wine and compares exit status, both output streams and
// message boxes with exact text. Tests that only ask which jpif file or rows were read leave the
// registry without a runtime, so the launch stops with status 2 right after the trace has echoed
// the rows. Tests about arguments and class paths go on into the stub VM and read its log from
// stub.log. The registry is state shared by all tests: each clears it before launching, and those
// that register a runtime clear it again at the end.
const char kNoRegistryKey[] =
    "Error opening registry key 'Software\\JavaSoft\\Java Runtime Environment'\n"
    "Error: could not find java.dll\n";
// Text of the message box, compared through HasOnlyBox; the registry text above goes to stderr
// instead, which is why only that one carries line ends.
const char kNoJre[] = "Error: could not find Java 2 Runtime Environment.";


// "java.cfg[i] = ->row<-" for each row, as the trace echoes the jpif rows.
std::string RowTrace(const std::vector<std::string>& rows) {
    std::string text;
    // The index counts kept rows from 0, so {"1.4", "too"} gives "java.cfg[0] = ->1.4<-" and
    // "java.cfg[1] = ->too<-". The arrows make blanks at either end of a row visible. Lines end in
    // a bare LF here, and callers pass the whole text through Crlf.
    for (size_t i = 0; i < rows.size(); i++)
        text += "java.cfg[" + std::to_string(i) + "] = ->" + rows[i] + "<-\n";
    return text;
}

// A launch whose rows were read (the trace echoes them) and whose selector
// names no runtime: the registry has none either, so it ends with status 2.
void ExpectRowsThenNoRuntime(const WineResult& result, const std::vector<std::string>& rows) {
    EXPECT_EQ(2, result.status);
    // The launch must have been traced, or there is neither banner nor row echo to compare. The
    // parse time differs from run to run, so the expected text holds T where MaskTimes has
    // replaced the number.
    EXPECT_EQ(Crlf(kBanner + RowTrace(rows) + "T micro seconds to parse java.cfg\n"),
              MaskTimes(result.out));
    EXPECT_EQ(Crlf(kNoRegistryKey), result.err);
    HasOnlyBox(result, kNoJre);
}

// A runtime home with the stub VM as its client VM.
std::string MakeStubRuntime(const std::string& dir) {
    return MakeWinRuntimeHome(dir + "/rt", "-client KNOWN\r\n", {"client"});
}

// Environment of a full launch that ends with app.Main returning.
std::vector<std::pair<std::string, std::string>> StubEnv(const std::string& dir) {
    // The launcher's side needs a Windows path for the log, while the tests read the same file
    // back through its Unix path. The class is given as app/Main, the form the log's main line
    // also shows, although rows and command lines say app.Main.
    return {{"STUBJVM_LOG", WinePath(dir + "/stub.log")}, {"STUBJVM_CLASSES", "app/Main"}};
}

// Starts the launcher at exeUnix through spawn.exe with the given command
// line, so that its argv[0] is the command line's first word as written.
WineResult SpawnLauncher(const std::string& exeUnix, const std::string& commandLine,
                         const std::string& cwd,
                         std::vector<std::pair<std::string, std::string>> env = {},
                         bool trace = false) {
    WineSpec wine;
    wine.program = SpawnTool();
    // The file to run and the command line are separate arguments, the latter as one string. That
    // is what lets a test start one executable while argv[0] says something else.
    wine.args = {WinePath(exeUnix), commandLine};
    wine.cwd = cwd;
    // Values from the surrounding environment would change the results: a CLASSPATH, for one,
    // would replace the "." expected as the first VM option. Some of these names are set again by
    // StubEnv, so the tests rely on env taking effect over this list.
    wine.unsetEnv = {"CLASSPATH", "JDK_ALTERNATE_VM", "_JAVA_LAUNCHER_DEBUG", "STUBJVM_LOG",
                     "STUBJVM_CREATE_RESULT", "STUBJVM_CLASSES", "STUBJVM_JARS", "STUBJVM_FAIL"};
    wine.env = std::move(env);
    // The variable is set to an empty value; its presence alone turns the trace on.
    if (trace) wine.env.push_back({"_JAVA_LAUNCHER_DEBUG", ""});
    return RunWineLauncher(wine);
}

}  // namespace

// ---- Which jpif file is read ----------------------------------------------

struct JpifNameCase {
    std::string label;
    std::string exe;                                            // under the test dir
    // The second row works as a fingerprint: the trace echoes it, which tells which of several
    // files was opened.
    std::vector<std::pair<std::string, std::string>> jpifs;    // file -> its second row
    std::vector<std::string> dirs;                              // directories made
    std::string readFrom;  // second row of the file expected to be read; "" = none
};

// The last extension is cut from the executable's name and .jpif added; if that is no file, the
// stem loses its last character and one more try follows. For myappw.exe that means myappw.jpif,
// then myapp.jpif; for my.app.exe it is my.app.jpif, then my.ap.jpif, and my.jpif is not tried.
TEST(WineJpifFile, NameIsTheExecutablesStemThenOneCharacterShorter) {
    const std::vector<JpifNameCase> cases = {
        {"first name", "tool.exe", {{"tool.jpif", "tool"}}, {}, "tool"},
        {"second name alone", "tool.exe", {{"too.jpif", "too"}}, {}, "too"},
        {"both: the first wins", "tool.exe", {{"tool.jpif", "tool"}, {"too.jpif", "too"}}, {},
         "tool"},
        {"windowed copy finds the console name", "myappw.exe", {{"myapp.jpif", "myapp"}}, {},
         "myapp"},
        {"only the last extension goes", "my.app.exe",
         {{"my.app.jpif", "my.app"}, {"my.jpif", "my"}}, {}, "my.app"},
        {"dotted stem, second name", "my.app.exe", {{"my.ap.jpif", "my.ap"}, {"my.jpif", "my"}},
         {}, "my.ap"},
        {"directory with a dot", "dir.d/tool.exe",
         {{"dir.d/tool.jpif", "dir.d tool"}, {"dir.jpif", "dir"}}, {}, "dir.d tool"},
        {"one-letter stem: the second name is .jpif", "t.exe", {{".jpif", "dot"}}, {}, "dot"},
        {"a jpif directory is no file: the second name is read", "tool.exe",
         {{"too.jpif", "too"}}, {"tool.jpif"}, "too"},
        {"jpif directories only: no description", "tool.exe", {}, {"tool.jpif", "too.jpif"}, ""},
        {"other names are not looked for", "tool.exe", {{"tool.exe.jpif", "x"}, {"to.jpif", "y"}},
         {}, ""},
    };
    // Once before the loop is enough, as none of these cases registers a runtime.
    ClearRegisteredRuntime();
    for (const JpifNameCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("jpifname");
        // "dir.d/tool.exe" is split at the slash into the directory dir.d and the file tool.exe; a
        // name without a slash is installed straight into the test directory.
        size_t slash = c.exe.rfind('/');
        std::string tool = slash == std::string::npos
                               ? InstallWinLauncher(dir, c.exe)
                               : InstallWinLauncher(dir + "/" + c.exe.substr(0, slash),
                                                    c.exe.substr(slash + 1));
        for (const auto& jpif : c.jpifs) WriteWinJpif(dir + "/" + jpif.first, {"1.4", jpif.second});
        for (const std::string& d : c.dirs) MakeDirs(dir + "/" + d);

        WineResult result = WinLaunch({tool, {}, {}, dir, true});
        // With no description and nothing appended to the executable there is no start mode, so
        // the launch ends with status 6. Only the banner appears, without the parse time line,
        // because no file was opened.
        if (c.readFrom.empty()) {
            EXPECT_EQ(6, result.status);
            EXPECT_EQ(Crlf(kBanner), result.out);
            EXPECT_EQ("", result.err);
            EXPECT_TRUE(result.boxes.empty());
        } else {
            ExpectRowsThenNoRuntime(result, {"1.4", c.readFrom});
        }
    }
}

// An executable whose file name has no '.' gets ".jpif" after its whole
// path, even when a directory above it holds a '.'. Wine runs such a file
// only when CreateProcessA is given its path (spawn.exe).
TEST(WineJpifFile, FileNameWithoutDotInDottedDirectoryGetsJpifAppended) {
    struct Case {
        std::string label, jpif, readFrom;
    };
    const std::vector<Case> cases = {
        {"first name", "dir.d/tool.jpif", "dir.d tool"},
        {"second name", "dir.d/too.jpif", "dir.d too"},
    };
    ClearRegisteredRuntime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("nodot");
        std::string tool = InstallWinLauncher(dir + "/dir.d", "tool");
        WriteWinJpif(dir + "/" + c.jpif, {"1.4", c.readFrom});
        // Two decoys. Cutting the whole path at its last '.' would turn dir.d/tool into dir and
        // pick dir.jpif, and adding .exe first would pick tool.exe.jpif. Each has a second row of
        // its own, so a wrong choice shows up in the echoed rows.
        WriteWinJpif(dir + "/dir.jpif", {"1.4", "cut in the directory"});
        WriteWinJpif(dir + "/dir.d/tool.exe.jpif", {"1.4", "extension added"});

        // The executable is given by its full path, while argv[0] is the bare word tool. The trace
        // has to be on, since the check that follows reads the echoed rows.
        WineResult result = SpawnLauncher(tool, "tool", dir, {}, true);
        ExpectRowsThenNoRuntime(result, {"1.4", c.readFrom});
    }
}

// ---- How the jpif file is read ----------------------------------------------

TEST(WineJpifFile, RowsAreReadInTextModeAndEchoedByTheTrace) {
    struct Case {
        std::string label, bytes;
        std::vector<std::string> rows;
    };
    // Two long lines followed by a short one: a reader that cut a long line into pieces would add
    // rows and shift the index of "end".
    const std::string x600(600, 'x'), y259(259, 'y');
    // Two literals need care. The 0x1A string is joined from two parts because a hex escape takes
    // every hex digit after it, so "\x1Acd" would be read as one character. The NUL string passes
    // its length, 16, because the constructor would otherwise stop at the NUL and leave out the
    // text behind it.
    const std::vector<Case> cases = {
        {"CR LF line ends are dropped; rows keep their blanks", "1.4\r\n-a\r\n\r\n -jar \r\n\tt\t\r\n",
         {"1.4", "-a", "", " -jar ", "\tt\t"}},
        {"LF line ends give the same rows", "1.4\n-a\n\n -jar \n\tt\t\n",
         {"1.4", "-a", "", " -jar ", "\tt\t"}},
        {"comments are skipped, a blank before # is a row", "#c\r\n1.4\r\n#\r\n #y\r\nz\r\n",
         {"1.4", " #y", "z"}},
        {"a CR not before LF stays in the row", "1.4\r\na\rb\r\nc\r\r\n", {"1.4", "a\rb", "c\r"}},
        {"0x1A ends the file", std::string("1.4\r\nab\x1A") + "cd\r\nmore\r\n", {"1.4", "ab"}},
        {"a NUL ends the row's text", std::string("1.4\r\nab\0cd\r\nef\r\n", 16), {"1.4", "ab", "ef"}},
        {"a last line without line end is a row", "1.4\r\nlast", {"1.4", "last"}},
        {"a long line is one row", "1.4\r\n" + x600 + "\r\n" + y259 + "\r\nend\r\n",
         {"1.4", x600, y259, "end"}},
        {"an empty first row is an empty selector", "\r\n-a\r\n", {"", "-a"}},
    };
    ClearRegisteredRuntime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("jpifrows");
        std::string tool = InstallWinLauncher(dir);
        // The bytes are written as they stand, since the line ends and control characters
        // themselves are under test.
        WriteFile(dir + "/tool.jpif", c.bytes);

        WineResult result = WinLaunch({tool, {}, {}, dir, true});
        // Both selectors used here, "1.4" and the empty one, hold no backslash, so each leads to
        // the registry and ends in the same error.
        EXPECT_EQ(2, result.status);
        EXPECT_EQ(Crlf(kBanner + RowTrace(c.rows) + "T micro seconds to parse java.cfg\n"),
                  MaskTimes(result.out));
        EXPECT_EQ(Crlf(kNoRegistryKey), result.err);
        HasOnlyBox(result, kNoJre);
    }
}

// The limit counts rows, not lines. Comments after row 100 are no rows and cause no warning,
// whereas an empty line is a row and does. With 101 rows, java.cfg[0] to java.cfg[99] are kept,
// -Dr100 is dropped, and the launch goes on with the rest.
TEST(WineJpifFile, HundredRowsAreReadAndTheWarningNamesTheOpenedFile) {
    struct Case {
        std::string label, jpif;
        int rows;
        std::string trailer;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"100 rows", "tool.jpif", 100, "", false},
        {"101 rows", "tool.jpif", 101, "", true},
        {"100 rows and comments", "tool.jpif", 100, "#a\r\n#b\r\n", false},
        {"100 rows and an empty line", "tool.jpif", 100, "\r\n", true},
        {"101 rows in the second name", "too.jpif", 101, "", true},
    };
    ClearRegisteredRuntime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("jpifmax");
        std::string tool = InstallWinLauncher(dir);
        std::vector<std::string> rows = {"1.4"};
        // The selector is row 0, so 100 rows means 1.4 and then -Dr1 to -Dr99.
        for (int i = 1; i < c.rows; i++) rows.push_back("-Dr" + std::to_string(i));
        std::string bytes;
        for (const std::string& row : rows) bytes += row + "\r\n";
        WriteFile(dir + "/" + c.jpif, bytes + c.trailer);

        WineResult result = WinLaunch({tool, {}, {}, dir, true});
        // Cuts the expectation to what the launcher keeps: 101 becomes 100. Rows that come from
        // the trailer were not added to this list, and they lie beyond the limit anyway.
        rows.resize(100 < rows.size() ? 100 : rows.size());
        EXPECT_EQ(2, result.status);
        EXPECT_EQ(Crlf(kBanner + RowTrace(rows) + "T micro seconds to parse java.cfg\n"),
                  MaskTimes(result.out));
        // The path is that of the file really opened, so the last case must name too.jpif and not
        // tool.jpif. The warning stands before the registry error because the file is read before
        // a runtime is looked for.
        std::string warning = c.warns ? "Warning: can't read more than 100 entries from\n`" +
                                            WinePath(dir + "/" + c.jpif) + "'\n"
                                      : "";
        EXPECT_EQ(Crlf(warning + kNoRegistryKey), result.err);
        HasOnlyBox(result, kNoJre);
    }
}

// ---- Start modes -------------------------------------------------------------

TEST(WineStartMode, WithoutRowsOrAppendedJarTheLaunchEndsSilentlyWithStatus6) {
    struct Case {
        std::string label;
        bool hasJpif;
        std::string bytes;
        bool trace;
        std::string out;
    };
    // The parse time line tells the two silent endings apart: it is printed once a jpif file was
    // opened, even if that gave no rows, and is absent when there was no file.
    const std::string timed = std::string(kBanner) + "T micro seconds to parse java.cfg\n";
    const std::vector<Case> cases = {
        {"empty jpif, trace", true, "", true, timed},
        {"comments only, trace", true, "# one\r\n#two\r\n", true, timed},
        {"0x1A first, trace", true, "\x1A" "1.4\r\napp.Main\r\n", true, timed},
        {"comments only", true, "#x\r\n", false, ""},
        {"no jpif, trace", false, "", true, kBanner},
    };
    ClearRegisteredRuntime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("mode6");
        std::string tool = InstallWinLauncher(dir);
        // An empty file and no file at all trace differently, so empty bytes cannot stand for "no
        // jpif" here and a flag decides.
        if (c.hasJpif) WriteFile(dir + "/tool.jpif", c.bytes);
        // The user's -help and class name have no effect: the launch ends before arguments are
        // looked at as options, so no usage text is expected.
        WineResult result = WinLaunch({tool, {"-help", "app.Main"}, {}, dir, c.trace});
        EXPECT_EQ(6, result.status);
        EXPECT_EQ(Crlf(c.out), MaskTimes(result.out));
        EXPECT_EQ("", result.err);
        EXPECT_TRUE(result.boxes.empty());
    }
}

// Embedded-jar mode: the vector is argv[0], "-jar", the executable's full
// path, then the user's arguments, which all reach main; the selector 1.4.2
// holds no backslash, so the runtime comes from the registry.
TEST(WineStartMode, AppendedJarRunsTheExecutableItselfAsTheJar) {
    struct Case {
        std::string label;
        std::string jpif;  // "" = none
        bool viaSpawn;     // argv[0] "tool" instead of the full path
        std::vector<std::string> args;
        std::string mainArgs;
    };
    const std::vector<Case> cases = {
        {"no jpif", "", false, {"-Xmx64m", "a"}, "[-Xmx64m][a]"},
        {"a jpif with comments only counts as none", "#only\r\n", false, {"b c"}, "[b c]"},
        {"bare argv[0]: the jar is still the module path", "", true, {"x"}, "[x]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("embedded");
        std::string tool = InstallWinLauncher(dir);
        // Bytes behind the end of an executable image do not keep it from loading. They need not
        // form a real archive, since STUBJVM_JARS below tells the stub which main class the jar
        // has.
        WriteFile(tool, ReadFile(tool) + "PK\x03\x04 appended jar");
        if (!c.jpif.empty()) WriteFile(dir + "/tool.jpif", c.jpif);
        std::string home = MakeStubRuntime(dir);
        // Each case has a runtime home in its own new directory, so the registry entry must be
        // replaced on every pass.
        ClearRegisteredRuntime();
        RegisterRuntime("1.4", WinePath(home));
        std::string exe = WinePath(tool);
        auto env = StubEnv(dir);
        env.push_back({"STUBJVM_JARS", exe + "=app.Main"});

        WineResult result;
        std::string command;
        // Every argument gets a leading blank, so the text serves both as the tail of the spawned
        // command line and as the tail of the expected command property. Nothing is quoted: "b c"
        // stays one argument only because that case goes through WinLaunch. Through spawn.exe it
        // would arrive as two.
        for (const std::string& a : c.args) command += " " + a;
        if (c.viaSpawn) {
            result = SpawnLauncher(tool, "tool" + command, dir, env);
        } else {
            result = WinLaunch({tool, c.args, env, dir});
        }
        EXPECT_EQ(0, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ("stubjvm: DestroyJavaVM\n", result.err);
        EXPECT_TRUE(result.boxes.empty());
        std::string log = dir + "/stub.log";
        // -Xmx64m is not among the options, although it looks like one. It stands after "-jar" and
        // its file, where option parsing has ended, so it reaches main as an ordinary argument.
        EXPECT_EQ((std::vector<std::string>{"option[0]=-Djava.class.path=.",
                                            "option[1]=-Djava.class.path=" + exe,
                                            "option[2]=-Dsun.java.command=" + exe + command}),
                  StubOptions(log));
        EXPECT_EQ("main app/Main args=" + c.mainArgs, StubMainLine(log));
    }
    ClearRegisteredRuntime();
}

// The registered home is a complete stub runtime, yet the launch is refused: the registry's
// current version is compared as text with "1.4", and "1.4.2" is not equal to it.
TEST(WineStartMode, AppendedJarNeedsRegistryVersion14WhateverItsSelectorSays) {
    std::string dir = NewWinTestDir("embedded142");
    std::string tool = InstallWinLauncher(dir);
    // Three plain letters are enough to select this mode. Without them the launch would end with
    // status 6 instead of getting as far as the registry.
    WriteFile(tool, ReadFile(tool) + "jar");
    std::string home = MakeStubRuntime(dir);
    ClearRegisteredRuntime();
    RegisterRuntime("1.4.2", WinePath(home));
    WineResult result = WinLaunch({tool, {}, StubEnv(dir), dir});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(Crlf("Registry key 'Software\\JavaSoft\\Java Runtime Environment\\CurrentVersion'\n"
                   "has value '1.4.2', but '1.4' is required.\n"
                   "Error: could not find java.dll\n"),
              result.err);
    HasOnlyBox(result, kNoJre);
    ClearRegisteredRuntime();
}

// The empty registry makes the two modes easy to tell apart. Row 1 is a path with backslashes and
// leads straight to the stub runtime, whereas the embedded mode would need a registered one and
// end with status 2. The arguments come out as row r, then the user's u.
TEST(WineStartMode, JpifRowsWinOverAnAppendedJar) {
    std::string dir = NewWinTestDir("jpifandjar");
    std::string tool = InstallWinLauncher(dir);
    WriteFile(tool, ReadFile(tool) + "jar");
    std::string home = MakeStubRuntime(dir);
    WriteWinJpif(dir + "/tool.jpif", {WinePath(home), "app.Main", "r"});
    ClearRegisteredRuntime();
    WineResult result = WinLaunch({tool, {"u"}, StubEnv(dir), dir});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ("stubjvm: DestroyJavaVM\n", result.err);
    EXPECT_TRUE(result.boxes.empty());
    EXPECT_EQ((std::vector<std::string>{"option[0]=-Djava.class.path=.",
                                        "option[1]=-Dsun.java.command=app.Main r u"}),
              StubOptions(dir + "/stub.log"));
    EXPECT_EQ("main app/Main args=[r][u]", StubMainLine(dir + "/stub.log"));
}

// ---- Jpif mode: the rebuilt vector and the jars path --------------------------

// Rows 2.. stand before the user's arguments; a row that is exactly
// $JARS_PATH$ becomes the jars path. <J> in the expectations is the jars
// path of a directory without jars, <H> the runtime home.
TEST(WineStartMode, JpifRowsLeadTheArgumentsAndPlaceholderRowsBecomeTheJarsPath) {
    struct Case {
        std::string label;
        std::vector<std::string> rows;  // "<H>" = the runtime home's Windows path
        std::vector<std::string> args;
        // True when row 1 is not the path of a runtime, so that one has to be found through the
        // registry.
        bool registry;
        std::vector<std::string> options;  // after the CLASSPATH entry
        std::string mainArgs;
    };
    const std::vector<Case> cases = {
        {"rows -cp $JARS_PATH$ app.Main", {"<H>", "-cp", "$JARS_PATH$", "app.Main"}, {"-v"}, false,
         {"-Djava.class.path=<J>", "-Dsun.java.command=app.Main -v"}, "[-v]"},
        {"two placeholders", {"<H>", "-cp", "$JARS_PATH$", "-classpath", "$JARS_PATH$", "app.Main"},
         {}, false,
         {"-Djava.class.path=<J>", "-Djava.class.path=<J>", "-Dsun.java.command=app.Main"}, ""},
        {"placeholder with a blank stays", {"<H>", "-cp", "$JARS_PATH$ ", "app.Main"}, {}, false,
         {"-Djava.class.path=$JARS_PATH$ ", "-Dsun.java.command=app.Main"}, ""},
        {"placeholder in lower case stays", {"<H>", "-cp", "$jars_path$", "app.Main"}, {}, false,
         {"-Djava.class.path=$jars_path$", "-Dsun.java.command=app.Main"}, ""},
        {"one row: the user names the class", {"<H>"}, {"app.Main", "x"}, false,
         {"-Dsun.java.command=app.Main x"}, "[x]"},
        {"rows name the class: user options become arguments", {"<H>", "app.Main", "r"},
         {"-cp", "u"}, false, {"-Dsun.java.command=app.Main r -cp u"}, "[r][-cp][u]"},
        {"row 1 $JARS_PATH$ is a selector without backslash", {"$JARS_PATH$", "app.Main"}, {},
         true, {"-Dsun.java.command=app.Main"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("vector");
        std::string tool = InstallWinLauncher(dir);
        std::string home = MakeStubRuntime(dir);
        std::vector<std::string> rows = c.rows;
        // The home's path is known only after the test directory exists, so the table holds a
        // mark. It is replaced only where it is the whole row.
        for (std::string& row : rows)
            if (row == "<H>") row = WinePath(home);
        WriteWinJpif(dir + "/tool.jpif", rows);
        ClearRegisteredRuntime();
        if (c.registry) RegisterRuntime("1.4", WinePath(home));

        WineResult result = WinLaunch({tool, c.args, StubEnv(dir), dir});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ("stubjvm: DestroyJavaVM\n", result.err);
        EXPECT_TRUE(result.boxes.empty());
        std::vector<std::string> expected = {"option[0]=-Djava.class.path=."};
        for (const std::string& marked : c.options) {
            // <J> names patch.jar although no such file exists here, because that entry is put
            // first without looking. The directory holds no other jar, so the path ends there.
            std::string option = FillMarks(marked, {{"<J>", WinePath(dir) + "\\patch.jar"}});
            // The list already holds entry 0, so its size is the index of the next option: the
            // first one from the table becomes option[1].
            expected.push_back("option[" + std::to_string(expected.size()) + "]=" + option);
        }
        EXPECT_EQ(expected, StubOptions(dir + "/stub.log"));
        EXPECT_EQ("main app/Main args=" + c.mainArgs, StubMainLine(dir + "/stub.log"));
    }
    ClearRegisteredRuntime();
}

// The jars path: the launcher's directory + "\patch.jar", then every entry
// matching *.jar as Wine's FindFirstFileA lists them (Wine sorts a
// directory's names case-insensitively), patch.jar again at its place.
TEST(WineJarsPath, PatchJarFirstThenTheDirectorysJarsInTheHostsOrder) {
    struct Case {
        std::string label;
        std::vector<std::string> files;  // created in this order; a trailing '/' makes a directory
        std::vector<std::string> listed;
    };
    // Matching and sorting both ignore case, which puts B.JAR between apple.jar and lib.jar. A
    // directory whose name fits counts like a file, while "jar" and "jar.txt" do not fit *.jar. An
    // existing patch.jar appears twice, first as the fixed entry and then at its sorted place.
    const std::vector<Case> cases = {
        {"no jars", {"notes.txt", "jar"}, {"patch.jar"}},
        {"two jars", {"b.jar", "a.jar"}, {"patch.jar", "a.jar", "b.jar"}},
        {"an existing patch.jar is listed twice", {"zeta.jar", "patch.jar", "a.jar"},
         {"patch.jar", "a.jar", "patch.jar", "zeta.jar"}},
        {"case, a directory, other files",
         {"Zeta.jar", "notes.txt", "lib.jar/", "B.JAR", "apple.jar", "jar.txt"},
         {"patch.jar", "apple.jar", "B.JAR", "lib.jar", "Zeta.jar"}},
        {"blanks stay unquoted", {"my lib.jar"}, {"patch.jar", "my lib.jar"}},
    };
    ClearRegisteredRuntime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string top = NewWinTestDir("jars");
        // The launcher gets a directory of its own, and the runtime and the log stay one level up,
        // so the directory that is listed holds just the launcher's files and those of the case.
        std::string dir = top + "/app";
        std::string tool = InstallWinLauncher(dir);
        std::string home = MakeStubRuntime(top);
        for (const std::string& f : c.files) {
            if (f.back() == '/')
                MakeDirs(dir + "/" + f.substr(0, f.size() - 1));
            else
                WriteFile(dir + "/" + f, "");
        }
        WriteWinJpif(dir + "/tool.jpif", {WinePath(home), "-cp", "$JARS_PATH$", "app.Main"});

        WineResult result = WinLaunch({tool, {}, StubEnv(top), dir});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ("stubjvm: DestroyJavaVM\n", result.err);
        std::string jars;
        // Entries are joined with ';', none before the first. For b.jar and a.jar in directory D
        // the text is D\patch.jar;D\a.jar;D\b.jar.
        for (const std::string& name : c.listed)
            jars += (jars.empty() ? "" : ";") + WinePath(dir) + "\\" + name;
        EXPECT_EQ((std::vector<std::string>{"option[0]=-Djava.class.path=.",
                                            "option[1]=-Djava.class.path=" + jars,
                                            "option[2]=-Dsun.java.command=app.Main"}),
                  StubOptions(top + "/stub.log"));
    }
}

// The directory comes from the module path, not from argv[0] as typed, and
// the trace's vector dump shows the same text.
TEST(WineJarsPath, DirectoryComesFromTheModulePathNotFromArgv0) {
    struct Case {
        std::string label, commandLine;
    };
    const std::vector<Case> cases = {
        {"bare name", "tool"},
        {"forward slashes", "C:/elsewhere/tool.exe"},
        {"other directory", "C:\\elsewhere\\tool.exe"},
    };
    ClearRegisteredRuntime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("jarsdir");
        std::string tool = InstallWinLauncher(dir);
        // A jar beside the real executable checks the search as well as the prefix: had argv[0]
        // been used, a.jar would not be found and the entries would begin with another directory.
        WriteFile(dir + "/a.jar", "");
        std::string home = MakeStubRuntime(dir);
        WriteWinJpif(dir + "/tool.jpif", {WinePath(home), "-cp", "$JARS_PATH$", "app.Main"});

        WineResult result = SpawnLauncher(tool, c.commandLine, dir, StubEnv(dir));
        EXPECT_EQ(0, result.status);
        EXPECT_EQ("stubjvm: DestroyJavaVM\n", result.err);
        std::string d = WinePath(dir);
        EXPECT_EQ((std::vector<std::string>{
                      "option[0]=-Djava.class.path=.",
                      "option[1]=-Djava.class.path=" + d + "\\patch.jar;" + d + "\\a.jar",
                      "option[2]=-Dsun.java.command=app.Main"}),
                  StubOptions(dir + "/stub.log"));
    }
}

// ---- The launcher's name -------------------------------------------------------

// spawn.exe sets argv[0] to the command line's first word; the name is the
// text after its last backslash (a forward slash does not separate).
TEST(WineLauncherName, IsArgv0AfterItsLastBackslash) {
    struct Case {
        std::string label, argv0, name;
    };
    // Without a backslash the whole of argv[0] is the name, as with C:/x/tool.exe. If the
    // backslash is the last character, nothing follows it, and the version line begins with the
    // blank before "full version".
    const std::vector<Case> cases = {
        {"bare name", "tool", "tool"},
        {"full path", "Z:\\some\\where\\tool.exe", "tool.exe"},
        {"forward slashes", "C:/x/tool.exe", "C:/x/tool.exe"},
        {"mixed", "C:\\x/y\\z/tool", "z/tool"},
        {"ends in a backslash", "dir\\", ""},
    };
    ClearRegisteredRuntime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("name");
        std::string tool = InstallWinLauncher(dir);
        std::string home = MakeStubRuntime(dir);
        // The only row is the runtime's path, so -fullversion from the command line stands first
        // among the arguments and is still taken as an option.
        WriteWinJpif(dir + "/tool.jpif", {WinePath(home)});

        // The command line is not quoted, so argv0 must not contain a blank. No stub variables are
        // passed, and the stub's closing line is not expected on stderr either.
        WineResult result = SpawnLauncher(tool, c.argv0 + " -fullversion", dir);
        EXPECT_EQ(0, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ(Crlf(c.name + " full version \"1.4\"\n"), result.err);
        EXPECT_TRUE(result.boxes.empty());
    }
}

// Here the option comes from row 2 and the user gives no arguments. The name in the text is
// argv[0] as typed, without .exe. Usage goes to stdout, unlike the full version line, which goes
// to stderr.
TEST(WineLauncherName, UsageNamesTheLauncherAsInvokedByABareName) {
    std::string dir = NewWinTestDir("usage");
    std::string tool = InstallWinLauncher(dir);
    std::string home = MakeStubRuntime(dir);
    WriteWinJpif(dir + "/tool.jpif", {WinePath(home), "-help"});
    ClearRegisteredRuntime();
    WineResult result = SpawnLauncher(tool, "tool", dir);
    EXPECT_EQ(0, result.status);
    const std::string header = Crlf(
        "Usage: tool [-options] class [args...]\n"
        "           (to execute a class)\n"
        "   or  tool [-options] -jar jarfile [args...]\n"
        "           (to execute a jar file)\n"
        "\n"
        "where options include:\n");
    // Only the beginning is compared, as the option list after it does not name the launcher's
    // invocation under test. If the output is shorter than the header, substr returns what there
    // is and the comparison fails without throwing.
    EXPECT_EQ(header, result.out.substr(0, header.size()));
    EXPECT_EQ("", result.err);
    EXPECT_TRUE(result.boxes.empty());
}
