// launcher.exe under Wine given hostile or broken inputs: binary jpif and
// jvm.cfg files, a jvm.cfg of megabytes, thousands of jars, names outside
// ASCII, ten thousand arguments, and paths around and beyond 260
// characters. Full launches use the stub VM, whose log shows the options and
// the arguments main received. Expected rows and warnings of binary files are
// computed from the same bytes by hostile_text.h.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

#include "hostile_text.h"
#include "wine_launch.h"

namespace {

const char kNoRegistryKey[] =
    "Error opening registry key 'Software\\JavaSoft\\Java Runtime Environment'\n"
    "Error: could not find java.dll\n";

std::vector<std::pair<std::string, std::string>> StubEnv(const std::string& dir) {
    return {{"STUBJVM_LOG", WinePath(dir + "/stub.log")}, {"STUBJVM_CLASSES", "app/Main"}};
}

// What a run that ends with app.Main returning writes: nothing on stdout
// but the trace, the stub's destruction line on stderr after the warnings.
void ExpectRan(const WineResult& result, const std::string& warnings) {
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(Crlf(warnings) + "stubjvm: DestroyJavaVM\n", result.err);
    EXPECT_TRUE(result.boxes.empty());
}

// ---- Binary jpif files ----------------------------------------------------

struct JpifBytesCase {
    const char* what;
    std::string bytes;  // after a first row "1.4" (no runtime: the registry has none)
};

TEST(WineHostile, BinaryJpifFileGivesTheRowsItsBytesMake) {
    const std::vector<JpifBytesCase> cases = {
        {"line ends, CR, NUL, '#' and random bytes, no 0x1A: over 100 rows",
         hostile::HostileBytes(1, 6000, false, false)},
        {"with 0x1A somewhere: the file ends there", hostile::HostileBytes(3, 20000, true, false)},
        {"uniformly random bytes",
         [] {
             std::mt19937 random(4);
             std::string bytes;
             for (int i = 0; i < 100000; i++) bytes += (char)(random() & 0xff);
             return bytes;
         }()},
        {"a row of NUL bytes then rows", std::string(3000, '\0') + "\r\nnext\n\0\r\n#\0\nlast"},
    };
    ClearRegisteredRuntime();
    for (const JpifBytesCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = NewWinTestDir("hostilejpif");
        std::string tool = InstallWinLauncher(dir);
        std::string bytes = "1.4\r\n" + c.bytes;
        WriteFile(dir + "/tool.jpif", bytes);
        bool overLimit = false;
        std::vector<std::string> rows = hostile::JpifRows(bytes, &overLimit);
        ASSERT_EQ("1.4", rows[0]);
        WineResult result = WinLaunch({tool, {}, {}, dir, true});
        EXPECT_EQ(2, result.status);
        EXPECT_EQ(Crlf(kBanner + hostile::JpifEcho(rows) + "T micro seconds to parse java.cfg\n"),
                  MaskTimes(result.out));
        std::string warning = overLimit ? "Warning: can't read more than 100 entries from\n`" +
                                              WinePath(dir) + "\\tool.jpif'\n"
                                        : "";
        EXPECT_EQ(Crlf(warning + kNoRegistryKey), result.err);
        HasOnlyBox(result, "Error: could not find Java 2 Runtime Environment.");
    }
}

// ---- Hostile jvm.cfg files ------------------------------------------------

struct VmConfigCase {
    const char* what;
    std::string bytes;  // after a first row "-client KNOWN", the default VM
};

// The VM configuration reader's part of a traced launch's output.
std::string VmConfigTrace(const std::string& out) {
    size_t start = out.find("jvm.cfg[");
    const std::string last = "micro seconds to parse jvm.cfg\r\n";
    size_t end = out.find(last);
    if (start == std::string::npos || end == std::string::npos || end < start) return "<none>";
    return MaskTimes(out.substr(start, end - start + last.size()));
}

TEST(WineHostile, HostileVmConfigFileIsReadWholeAndTheDefaultVmRuns) {
    const std::vector<VmConfigCase> cases = {
        {"binary rows with keywords, blanks, CR, NUL", hostile::HostileBytes(11, 8000, false, true)},
        {"binary rows with 0x1A somewhere", hostile::HostileBytes(16, 8000, true, true)},
        {"200,000 entries (3.8 MB)", hostile::ManyVmRows(200000, "\r\n")},
        {"one name of 4 MB", "-" + std::string(4 << 20, 'n') + " KNOWN\r\n-last KNOWN\r\n"},
    };
    ClearRegisteredRuntime();
    for (const VmConfigCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = NewWinTestDir("hostilecfg");
        std::string bytes = "-client KNOWN\r\n" + c.bytes;
        std::string home = MakeWinRuntimeHome(dir + "/rt", bytes, {"client"});
        std::string tool = InstallWinLauncher(dir + "/app/bin");
        WriteWinJpif(dir + "/app/bin/tool.jpif", {WinePath(home), "app.Main", "x"});
        hostile::VmConfigReading expected =
            hostile::ReadVmConfig(bytes, WinVmConfigPath(WinePath(home)));
        WineResult result = WinLaunch({tool, {}, StubEnv(dir), dir, true});
        ExpectRan(result, expected.warnings);
        EXPECT_EQ(Crlf(expected.echo + "T micro seconds to parse jvm.cfg\n"),
                  VmConfigTrace(result.out));
        EXPECT_EQ("main app/Main args=[x]", StubMainLine(dir + "/stub.log"));
    }
}

// ---- Many jars and names outside ASCII ----------------------------------

struct JarsCase {
    const char* what;
    std::string sub;                      // the launcher's directory under the test directory (Unix bytes)
    std::string subAnsi;                  // the same as the launcher sees it (code page bytes)
    std::vector<std::string> jars;        // Unix names of empty jar files beside it
    std::vector<std::string> listed;      // the names as listed, in the host's order
    int generated;                        // and this many more, lib00000.jar, ... (listed last)
};

// The jars path reaches the VM as the class path option, whole.
TEST(WineHostile, JarsPathHoldsEveryJarWhateverTheirNumberOrBytes) {
    const std::vector<JarsCase> cases = {
        {"20,000 jars", "app", "app", {}, {}, 20000},
        {"Latin-1 letters in the directory and jar names: code page 1252 bytes",
         "d\xc3\xa9j\xc3\xa0", "d\xe9j\xe0", {"\xc3\xbc.jar", "caf\xc3\xa9 au lait.jar"},
         {"caf\xe9 au lait.jar", "\xfc.jar"}, 0},
    };
    ClearRegisteredRuntime();
    for (const JarsCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string top = NewWinTestDir("hostilejars");
        std::string dir = top + "/" + c.sub;
        std::string tool = InstallWinLauncher(dir);
        std::string home = MakeWinRuntimeHome(top + "/rt", "-client KNOWN\r\n", {"client"});
        std::vector<std::string> listed = c.listed;
        for (const std::string& name : c.jars) WriteFile(dir + "/" + name, "");
        for (int i = 0; i < c.generated; i++) {
            char name[32];
            snprintf(name, sizeof name, "lib%05d.jar", i);
            WriteFile(dir + "/" + name, "");
            listed.push_back(name);
        }
        WriteWinJpif(dir + "/tool.jpif", {WinePath(home), "-cp", "$JARS_PATH$", "app.Main"});
        WineResult result = WinLaunch({tool, {}, StubEnv(top), dir});
        ExpectRan(result, "");
        std::string windowsDir = WinePath(top) + "\\" + c.subAnsi;
        std::string jars = windowsDir + "\\patch.jar";
        for (const std::string& name : listed) jars += ";" + windowsDir + "\\" + name;
        EXPECT_EQ((std::vector<std::string>{"option[0]=-Djava.class.path=.",
                                            "option[1]=-Djava.class.path=" + jars,
                                            "option[2]=-Dsun.java.command=app.Main"}),
                  StubOptions(top + "/stub.log"));
        EXPECT_EQ("main app/Main args=", StubMainLine(top + "/stub.log"));
    }
}

// ---- Ten thousand arguments ---------------------------------------------

struct ManyArgsCase {
    const char* what;
    int count;           // one-letter arguments, a to z over and over
    bool fromJpif;       // the rows name the class (else the user types -cp . app.Main first)
};

// A Windows command line holds at most 32,767 characters: 10,000 arguments
// of one letter and their blanks fit.
TEST(WineHostile, TenThousandArgumentsAllReachMain) {
    const std::vector<ManyArgsCase> cases = {
        {"10,000 application arguments after the jpif rows", 10000, true},
    };
    ClearRegisteredRuntime();
    for (const ManyArgsCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = NewWinTestDir("hostileargs");
        std::string tool = InstallWinLauncher(dir + "/app/bin");
        std::string home = MakeWinRuntimeHome(dir + "/rt", "-client KNOWN\r\n", {"client"});
        std::vector<std::string> rows = {WinePath(home)}, args;
        if (c.fromJpif)
            rows.push_back("app.Main");
        else
            args = {"app.Main"};
        WriteWinJpif(dir + "/app/bin/tool.jpif", rows);
        std::string shown, command = "app.Main";
        for (int i = 0; i < c.count; i++) {
            std::string arg(1, (char)('a' + i % 26));
            args.push_back(arg);
            shown += "[" + arg + "]";
            command += " " + arg;
        }
        WineResult result = WinLaunch({tool, args, StubEnv(dir), dir});
        ExpectRan(result, "");
        EXPECT_EQ("main app/Main args=" + shown, StubMainLine(dir + "/stub.log"));
        EXPECT_EQ((std::vector<std::string>{"option[0]=-Djava.class.path=.",
                                            "option[1]=-Dsun.java.command=" + command}),
                  StubOptions(dir + "/stub.log"));
    }
}

// ---- Paths around 260 characters ----------------------------------------

enum class LongOutcome { Runs, NoVmLibrary, NoRuntime };

struct LongPathCase {
    const char* what;
    size_t exeLength;     // characters of the launcher's Windows path
    bool runtimeAtHome;   // the launcher home is the runtime; else row 1 names one elsewhere
    bool jarsListed;      // a.jar beside the launcher is found by the directory search
    LongOutcome outcome;
};

// The launcher never cuts a path: its own is asked again with a larger
// buffer, the jpif file is opened in its \\?\ form, which takes any length.
// Whether a runtime's file exists and which jars a folder holds are asked
// as Windows' ANSI file functions answered, which refuse a name of more
// than 260 characters unless long paths are enabled (Wine has no such
// setting); the launcher then goes on as the host answered: a search that
// fails lists no jar, a probe or VM library that cannot be found is
// reported with its whole path.
TEST(WineHostile, LongPathsAreNeverCut) {
    const std::vector<LongPathCase> cases = {
        {"259 characters, runtime elsewhere: runs, jars found", 259, false, true, LongOutcome::Runs},
        {"260 characters, runtime elsewhere: runs, jars found", 260, false, true, LongOutcome::Runs},
        {"300 characters, runtime elsewhere: runs, the search for jars is refused", 300, false, false,
         LongOutcome::Runs},
        {"259 characters, runtime at the launcher home: VM library path refused", 259, true, true,
         LongOutcome::NoVmLibrary},
        {"260 characters, runtime at the launcher home: VM library path refused", 260, true, true,
         LongOutcome::NoVmLibrary},
        {"300 characters, runtime at the launcher home: probe path refused", 300, true, false,
         LongOutcome::NoRuntime},
    };
    ClearRegisteredRuntime();
    for (const LongPathCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string top = NewWinTestDir("hostilelong");
        const std::string exeTail = "\\bin\\tool.exe";
        size_t left = c.exeLength - WinePath(top).size() - 1 - exeTail.size();
        std::string sub;
        while (left > 100) {
            sub += std::string(99, 'd') + "/";
            left -= 100;
        }
        sub += std::string(left, 'd');
        std::string home = top + "/" + sub;
        std::string runtime = c.runtimeAtHome ? home : top + "/rt";
        MakeWinRuntimeHome(runtime, "-client KNOWN\r\n", {"client"});
        std::string tool = InstallWinLauncher(home + "/bin");
        ASSERT_EQ(c.exeLength, WinePath(tool).size());
        WriteFile(home + "/bin/a.jar", "");
        std::vector<std::string> rows = {c.runtimeAtHome ? "1.4" : WinePath(runtime), "-cp",
                                         "$JARS_PATH$", "app.Main", "x"};
        WriteWinJpif(home + "/bin/tool.jpif", rows);
        WineResult result = WinLaunch({tool, {}, StubEnv(top), top, true});
        const std::string h = WinePath(home);
        const std::string head = Crlf(std::string(kBanner) + hostile::JpifEcho(rows) +
                                      "T micro seconds to parse java.cfg\n");
        EXPECT_EQ(head, MaskTimes(result.out).substr(0, head.size()));
        switch (c.outcome) {
            case LongOutcome::Runs: {
                ExpectRan(result, "");
                std::string jars = h + "\\bin\\patch.jar" + (c.jarsListed ? ";" + h + "\\bin\\a.jar" : "");
                EXPECT_EQ((std::vector<std::string>{"option[0]=-Djava.class.path=.",
                                                    "option[1]=-Djava.class.path=" + jars,
                                                    "option[2]=-Dsun.java.command=app.Main x"}),
                          StubOptions(top + "/stub.log"));
                EXPECT_EQ("main app/Main args=[x]", StubMainLine(top + "/stub.log"));
                break;
            }
            case LongOutcome::NoVmLibrary: {
                EXPECT_EQ(4, result.status);
                EXPECT_EQ("", result.err);
                EXPECT_NE(std::string::npos, result.out.find(Crlf("JRE path is " + h + "\n")));
                std::string text = "Error: no `client' JVM at `" + h + "\\bin\\client\\jvm.dll'.";
                // The console variant writes the whole text to stderr.
                if (WinLauncherIsConsole()) {
                    EXPECT_TRUE(HasOnlyBox(result, text));
                    break;
                }
                // Wine shows the start of a long box text only.
                ASSERT_EQ(1u, result.boxes.size());
                EXPECT_TRUE(result.boxes[0].textTruncated);
                EXPECT_EQ(text.substr(0, result.boxes[0].text.size()), result.boxes[0].text);
                EXPECT_GT(result.boxes[0].text.size(), 200u);
                break;
            }
            case LongOutcome::NoRuntime:
                EXPECT_EQ(2, result.status);
                EXPECT_EQ(Crlf(kNoRegistryKey), result.err);
                EXPECT_TRUE(HasOnlyBox(result, "Error: could not find Java 2 Runtime Environment."));
                break;
        }
    }
}

}  // namespace
