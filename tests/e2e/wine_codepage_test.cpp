// Paths beyond the code page and beyond MAX_PATH under Wine (the rig's
// prefix runs in code page 1252): a launcher in a folder whose name code
// page 1252 cannot write ends at once with a message that says what to do,
// one made with the pack command's --utf8 runs from there; a launcher at a
// path of 299 characters keeps its start mode and its jar's manifest
// options; the launch log names a jpif file that is not written in the
// process's code page; jar names the code page cannot write keep the bytes
// the folder's search gives them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "wine_stub_layout.h"

namespace {



bool Has(const std::vector<std::string>& facts, const std::string& fact) {
    return std::find(facts.begin(), facts.end(), fact) != facts.end();
}

// Makes the pack command write the launcher under test with --utf8 to out.
void PackUtf8(const std::string& out) {
    ProcessSpec spec;
    spec.argv = {LAUNCHER_PACK_PATH, "--base", BuiltWinLauncher(), "--out", out, "--utf8"};
    ProcessResult result = RunProcess(spec);
    ASSERT_EQ(0, result.status) << result.err;
}

// A directory under dir, made, whose Windows path has exactly length
// characters (length well past dir's own).
std::string DirectoryOfLength(const std::string& dir, size_t length) {
    std::string path = dir;
    while (WinePath(path).size() + 1 + 100 < length) path += "/" + std::string(99, 'd');
    path += "/" + std::string(length - WinePath(path).size() - 1, 'e');
    MakeDirs(path);
    return path;
}

const std::string kOutsideMessage =
    "Error: the path of this program holds characters that the system code page cannot write: %s. Move it to "
    "another folder, or make it with launcher-pack --utf8.";

std::string OutsideMessage(const std::string& path) {
    return FillMarks(kOutsideMessage, {{"%s", path}});
}

}  // namespace

TEST(WineCodePage, APathOutsideTheCodePageEndsWithWhatToDo) {
    struct Case {
        const char* name;
        std::string folder;  // UTF-8
        std::string shown;   // as code page 1252 writes it
    };
    const std::vector<Case> cases = {
        {"Chinese characters", "\xe4\xb8\xad\xe6\x96\x87", "??"},
        // Code page 1252's best fit would write A, which names another
        // folder.
        {"a best-fit look-alike", "\xc4\x80pps", "?pps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = NewWinTestDir("codepage");
        std::string tool = InstallWinLauncher(dir + "/" + c.folder, "NoU8.exe");
        MakeWinRuntimeHome(dir + "/rt", "-client KNOWN\r\n");
        // A jpif file that would run the stub: it is never read.
        WriteWinJpif(dir + "/" + c.folder + "/NoU8.jpif", {WinePath(dir + "/rt"), "app.Main"});
        std::string logPath = dir + "/launch.log";
        WineResult result = WinLaunch({tool,
                                       {"a"},
                                       {{"JPIF_LAUNCHER_LOG", WinePath(logPath)}, {"STUBJVM_CLASSES", "app/Main"},
                                        {"STUBJVM_LOG", WinePath(dir + "/stub.log")}},
                                       dir});
        std::string shown = WinePath(dir) + "\\" + c.shown + "\\NoU8.exe";
        std::string utf8 = WinePath(tool);
        EXPECT_EQ(6, result.status);
        EXPECT_TRUE(HasOnlyBox(result, OutsideMessage(shown)));
        EXPECT_EQ("", result.out);
        EXPECT_EQ("", result.err);
        EXPECT_NE(0, access((dir + "/stub.log").c_str(), F_OK));
        EXPECT_EQ((std::vector<std::string>{"launcher " + shown, "command line: 1 arguments after the program's name",
                                            "the executable's path holds characters that code page 1252 cannot "
                                            "write: " + utf8,
                                            "outcome: exit status 6: " + OutsideMessage(utf8)}),
                  LaunchLogFacts(logPath));
    }
}

TEST(WineCodePage, ALauncherMadeWithUtf8RunsFromSuchAFolder) {
    std::string dir = NewWinTestDir("codepage-utf8");
    std::string folder = dir + "/\xe4\xb8\xad\xe6\x96\x87";
    MakeDirs(folder);
    std::string tool = folder + "/U8.exe";
    PackUtf8(tool);
    MakeWinRuntimeHome(dir + "/rt", "-client KNOWN\r\n");
    WriteWinJpif(folder + "/U8.jpif", {WinePath(dir + "/rt"), "app.Main", "\xe4\xb8\xad"});
    std::string logPath = dir + "/launch.log";
    std::string stubLog = dir + "/stub.log";
    WineResult result = WinLaunch({tool,
                                   {"x"},
                                   {{"JPIF_LAUNCHER_LOG", WinePath(logPath)}, {"STUBJVM_CLASSES", "app/Main"},
                                    {"STUBJVM_LOG", WinePath(stubLog)}},
                                   dir});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_TRUE(result.boxes.empty());
    EXPECT_EQ("main app/Main args=[\xe4\xb8\xad][x]", StubMainLine(stubLog));
    std::vector<std::string> facts = LaunchLogFacts(logPath);
    ASSERT_FALSE(facts.empty());
    EXPECT_EQ("launcher " + WinePath(tool), facts[0]);
    EXPECT_TRUE(Has(facts, "jpif file " + WinePath(folder + "/U8.jpif") + ": opened"));
    EXPECT_TRUE(Has(facts, "mode: jpif, from the jpif file's 3 rows"));
}

TEST(WineCodePage, TheLaunchLogNamesAJpifFileNotWrittenInItsCodePage) {
    struct Case {
        const char* name;
        bool utf8;         // the launcher is made with --utf8
        std::string text;  // the jpif file after its runtime row (<H>: the runtime's path, for UTF-16 files)
        std::vector<std::string> said;  // the log's words on the encoding (<J>: the jpif file's path)
    };
    auto utf16 = [](const std::string& bom, const std::string& text, bool bigEndian) {
        std::string wide = bom;
        for (char c : text) wide += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        return wide;
    };
    const std::string utf16Said = "jpif file <J>: the file looks like UTF-16: save it as UTF-8 or ANSI";
    const std::vector<Case> cases = {
        {"UTF-16 with its byte-order mark", false, utf16("\xff\xfe", "<H>\r\napp.Main\r\n", false), {utf16Said}},
        {"UTF-16 big-endian with its byte-order mark", false, utf16("\xfe\xff", "<H>\r\napp.Main\r\n", true),
         {utf16Said}},
        {"UTF-16 without a byte-order mark", false, utf16("", "<H>\r\napp.Main\r\n", false), {utf16Said}},
        {"UTF-16 after a comment", false, utf16("", "# app\r\n<H>\r\n", false), {utf16Said}},
        {"a row of Latin-1 in a launcher made with --utf8", true, "<H>\r\napp.Main\r\n\xe9t\xe9\r\n",
         {"jpif file <J>: row 3 is not valid UTF-8"}},
        {"two rows of Latin-1", true, "<H>\r\n\xe9\r\napp.Main\r\n\xe9t\xe9\r\n",
         {"jpif file <J>: row 2 is not valid UTF-8", "jpif file <J>: row 4 is not valid UTF-8"}},
        {"a comment of Latin-1 in a launcher made with --utf8", true, "# \xe9t\xe9\r\n<H>\r\napp.Main\r\n", {}},
        {"a row of UTF-8 in a launcher made with --utf8", true, "<H>\r\napp.Main\r\n\xc3\xa9t\xc3\xa9\r\n", {}},
        {"a row of Latin-1 in code page 1252", false, "<H>\r\napp.Main\r\n\xe9t\xe9\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = NewWinTestDir("jpif-encoding");
        MakeDirs(dir + "/app/bin");
        std::string tool = dir + "/app/bin/tool.exe";
        if (c.utf8)
            PackUtf8(tool);
        else
            InstallWinLauncher(dir + "/app/bin");
        MakeWinRuntimeHome(dir + "/rt", "-client KNOWN\r\n");
        std::string jpif = dir + "/app/bin/tool.jpif";
        WriteFile(jpif, FillMarks(c.text, {{"<H>", WinePath(dir + "/rt")}}));
        std::string logPath = dir + "/launch.log";
        WinLaunch({tool, {}, {{"JPIF_LAUNCHER_LOG", WinePath(logPath)}, {"STUBJVM_CLASSES", "app/Main"}}, dir});
        std::vector<std::string> facts = LaunchLogFacts(logPath);
        // The launch read the file: a case that expects no words is a check.
        EXPECT_NE(facts.end(), std::find(facts.begin(), facts.end(), "jpif file " + WinePath(jpif) + ": opened"));
        std::vector<std::string> said;
        for (const std::string& fact : facts)
            if (fact.find(": row ") != std::string::npos || fact.find("UTF-16") != std::string::npos)
                said.push_back(fact);
        std::vector<std::string> expected;
        for (const std::string& line : c.said) expected.push_back(FillMarks(line, {{"<J>", WinePath(jpif)}}));
        EXPECT_EQ(expected, said);
    }
}

TEST(WineLongPath, A299CharacterPathKeepsItsModeAndItsJarsOptions) {
    std::string dir = NewWinTestDir("longpath");
    std::string home = MakeWinRuntimeHome(dir + "/rt", "-client KNOWN\r\n");
    WriteFile(home + "/release", kRelease17);
    std::string deep = DirectoryOfLength(dir + "/apps", 299 - 9);

    // A jar appended: the registry's runtime runs it with its manifest's
    // options.
    std::string jarTool = deep + "/jart.exe";
    WriteFile(jarTool, ReadFile(BuiltWinLauncher()) + ReadFile(std::string(JAVA_FIXTURES) + "/probe-opens.jar"));
    chmod(jarTool.c_str(), 0755);
    std::string exe = WinePath(jarTool);
    ASSERT_EQ(299u, exe.size());
    ClearRegisteredRuntime();
    RegisterRuntime("1.4", WinePath(home));
    std::string stubLog = dir + "/stub.log";
    std::string logPath = dir + "/launch.log";
    WineResult result = WinLaunch({jarTool,
                                   {"a"},
                                   {{"STUBJVM_LOG", WinePath(stubLog)},
                                    {"STUBJVM_CLASSES", "probe/Probe"},
                                    {"STUBJVM_JARS", exe + "=probe.Probe"},
                                    {"JPIF_LAUNCHER_LOG", WinePath(logPath)}},
                                   dir});
    ClearRegisteredRuntime();
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ((std::vector<std::string>{"option[0]=-Djava.class.path=.", "option[1]=-Djava.class.path=" + exe,
                                        "option[2]=--add-opens=java.base/java.lang=ALL-UNNAMED",
                                        "option[3]=--add-opens=java.base/java.util=ALL-UNNAMED",
                                        "option[4]=-Dsun.java.command=" + exe + " a"}),
              StubOptions(stubLog));
    EXPECT_EQ("main probe/Probe args=[a]", StubMainLine(stubLog));
    std::vector<std::string> facts = LaunchLogFacts(logPath);
    EXPECT_TRUE(Has(facts, "executable size " + std::to_string(ReadFile(jarTool).size())));
    EXPECT_TRUE(Has(facts, "mode: embedded jar, since the executable is not of its plain size"));

    // A jpif file beside a plain copy at a path as long: its rows are read.
    std::string jpifTool = InstallWinLauncher(deep, "jpif.exe");
    ASSERT_EQ(299u, WinePath(jpifTool).size());
    WriteWinJpif(deep + "/jpif.jpif", {WinePath(home), "app.Main", "r"});
    ExpectStartMode(jpifTool, dir, dir + "/jpif-stub.log", StartMode::Jpif);
}

// The launcher finds no runtime file at a path past 260 characters (see
// WineHostile.LongPathsAreNeverCut), so the VM library that does not load
// here is a file that is no library, at a path of 259 and of 260
// characters.
TEST(WineLongPath, AVmLibraryThatDoesNotLoadFromALongPathIsSaidToBeLong) {
    const std::string longLine = "the VM library's path is long, 260 characters (260 or more): the system may not "
                                 "load a library from a path that long; install the runtime in a shorter one";
    for (size_t length : {259u, 260u}) {
        SCOPED_TRACE(length);
        std::string logDir = NewWinTestDir("longvm-log");
        StubLaunch launch;
        launch.rows = {"app.Main"};
        // bin\client\jvm.dll adds 19 characters to the home's path.
        launch.runtimePathLength = length - 19;
        launch.env = {{"JPIF_LAUNCHER_LOG", WinePath(logDir + "/launch.log")}};
        StubOutcome outcome = RunStubLaunch("longvm", launch, [](StubOutcome& o) {
            WriteFile(o.home + "/bin/client/jvm.dll", "not a library\r\n");
        });
        std::string vmLibrary = WinePath(outcome.home) + "\\bin\\client\\jvm.dll";
        ASSERT_EQ(length, vmLibrary.size());
        EXPECT_EQ(6, outcome.result.status);
        // Wine's trace cuts a box text this long: its start is compared.
        ASSERT_EQ(1u, outcome.result.boxes.size());
        EXPECT_EQ(0u, outcome.result.boxes[0].text.rfind("Error loading: " + vmLibrary.substr(0, 200), 0));
        std::vector<std::string> facts = LaunchLogFacts(logDir + "/launch.log");
        ASSERT_FALSE(facts.empty());
        EXPECT_EQ(length >= 260, Has(facts, longLine));
        EXPECT_EQ("outcome: exit status 6: Error loading: " + vmLibrary, facts.back());
    }
}

// The names a folder's search gives are in the process's code page as
// the system's ANSI search wrote them: a character code page 1252 lacks
// becomes its best fit (a for U+0101, O for U+03A9, A for the full-width
// U+FF21) or '?' (U+4E2D), one it has its byte (0xE9 for U+00E9); a
// launcher made with --utf8 takes every name exactly. The jars path, in
// the trace and in the class path the VM gets, and a class-path wildcard
// a Java 17 runtime expands, hold those bytes. Wine lists a folder in
// the order of its names' UTF-16 units; the wildcard's jars are sorted.
TEST(WineCodePage, JarNamesOutsideTheCodePageKeepTheBytesTheSearchGives) {
    struct Case {
        const char* what;
        bool utf8;
        std::vector<std::string> listed;  // after patch.jar, as the launcher writes them
    };
    const std::vector<std::string> names = {"\xc3\xa9", "\xc4\x81", "\xce\xa9", "\xe4\xb8\xad", "\xef\xbc\xa1"};
    const std::vector<Case> cases = {
        {"code page 1252", false, {"\xe9", "a", "O", "?", "A"}},
        {"a launcher made with --utf8", true, names},
    };
    ClearRegisteredRuntime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string top = NewWinTestDir("jar-names");
        std::string dir = top + "/app";
        MakeDirs(dir);
        std::string tool = dir + "/tool.exe";
        if (c.utf8)
            PackUtf8(tool);
        else
            InstallWinLauncher(dir);
        for (const std::string& name : names) WriteFile(dir + "/" + name + ".jar", "");
        std::string home = MakeWinRuntimeHome(top + "/rt", "-client KNOWN\r\n");
        const std::vector<std::pair<std::string, std::string>> env = {
            {"STUBJVM_CLASSES", "app/Main"}, {"STUBJVM_LOG", WinePath(top + "/stub.log")}};
        std::string d = WinePath(dir);
        std::string jars = d + "\\patch.jar", expanded;
        for (const std::string& name : c.listed) jars += ";" + d + "\\" + name + ".jar";
        // The wildcard's jars come in the order of their names' bytes.
        std::vector<std::string> sorted = c.listed;
        std::sort(sorted.begin(), sorted.end());
        for (const std::string& name : sorted) expanded += (expanded.empty() ? "" : ";") + d + "\\" + name + ".jar";

        WriteWinJpif(dir + "/tool.jpif", {WinePath(home), "-cp", "$JARS_PATH$", "app.Main"});
        WineResult result = WinLaunch({tool, {}, env, top, true});
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_NE(std::string::npos, result.out.find(Crlf("    option[ 1] = '-Djava.class.path=" + jars + "'\n")))
            << result.out;
        EXPECT_EQ((std::vector<std::string>{"option[0]=-Djava.class.path=.", "option[1]=-Djava.class.path=" + jars,
                                            "option[2]=-Dsun.java.command=app.Main"}),
                  StubOptions(top + "/stub.log"));

        WriteFile(home + "/release", kRelease17);
        WriteWinJpif(dir + "/tool.jpif", {WinePath(home), "-cp", d + "\\*", "app.Main"});
        unlink((top + "/stub.log").c_str());
        result = WinLaunch({tool, {}, env, top});
        EXPECT_EQ(0, result.status) << result.err;
        std::vector<std::string> options = StubOptions(top + "/stub.log");
        EXPECT_NE(options.end(), std::find(options.begin(), options.end(), "option[1]=-Djava.class.path=" + expanded))
            << ::testing::PrintToString(options);
    }
}
