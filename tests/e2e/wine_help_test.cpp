// launcher.exe under Wine with the stub VM: the usage text, the help texts,
// the full-version line and the copy of the VM's non-standard options file.
// All of them end the launch before a VM is created: every case runs with a
// stub that would refuse creation, and its log must stay empty.
#include <gtest/gtest.h>

#include "wine_stub_layout.h"
#include "../support/expected_texts.h"

namespace {

// The expected texts hold bare line feeds; a case passes them through Crlf just before comparing
// them with the output.
const std::string kJpifHelp = JpifHelpText();

const std::string kExeJarHelp = ExeJarHelpText();

// A stub that would refuse creation and knows a main class and a version.
template <typename Prepare>
StubOutcome RunHelpLaunch(const std::string& tag, StubLaunch launch, Prepare prepare) {
    // The launch is the function's own copy, so these entries do not reach the caller's. A launch
    // that went on to create the VM would get this result and end with an error status, not 0.
    launch.env.push_back({"STUBJVM_CREATE_RESULT", "-1"});
    // With both classes known to the stub, an early end cannot be put down to a class that was not
    // found.
    launch.env.push_back({"STUBJVM_CLASSES", "app/Main;sun/misc/Version"});
    return RunStubLaunch(tag, launch, prepare);
}

// For cases that need no files of their own in the runtime home: the prepare step does nothing.
StubOutcome RunHelpLaunch(const std::string& tag, const StubLaunch& launch) {
    return RunHelpLaunch(tag, launch, [](StubOutcome&) {});
}

// The empty log is the proof that counts in the console variant, which shows no box whatever
// happens. Comparing with an empty vector, rather than calling empty(), makes a failure print the
// lines that were logged.
void ExpectNoVmAndNoBox(const StubOutcome& outcome) {
    EXPECT_TRUE(outcome.result.boxes.empty());
    EXPECT_EQ(std::vector<std::string>{}, outcome.log);
}

// ------------------------------------------------ help options of the parser

struct HelpCase {
    const char* name;
    std::string exeName;
    // The rows are parsed ahead of the arguments, so a help option in a row takes effect though
    // app.Main follows on the command line.
    std::vector<std::string> rows, args;
    std::string out, err;  // before the CR LF conversion
    int status;
};

TEST(WineHelp, HelpOptionsWriteTheirTextsAndEndBeforeTheVmIsCreated) {
    const std::string usage = StubUsageText("tool.exe");
    // The first help option decides. In -cp x -h -X -jpifhelp, x is the value of -cp, -h selects
    // the usage, and the two options after it have no effect. The help texts go to standard
    // output, the full-version line to standard error.
    const std::vector<HelpCase> cases = {
        {"-help", "tool.exe", {}, {"-help"}, usage, "", 0},
        {"-h", "tool.exe", {}, {"-h"}, usage, "", 0},
        {"-?", "tool.exe", {}, {"-?"}, usage, "", 0},
        {"-help in a jpif row, after other options", "tool.exe", {"-verbosegc", "-help"},
         {"app.Main"}, usage, "", 0},
        {"only the first help option counts", "tool.exe", {}, {"-cp", "x", "-h", "-X", "-jpifhelp"},
         usage, "", 0},
        {"another launcher name", "Viewer.EXE", {}, {"-?"}, StubUsageText("Viewer.EXE"), "", 0},
        {"a name with two dots", "my.tool.exe", {}, {"-help"}, StubUsageText("my.tool.exe"), "",
         0},
        {"-jpifhelp", "tool.exe", {}, {"-jpifhelp"}, kJpifHelp, "", 0},
        {"-jpifhelp then -X", "tool.exe", {}, {"-jpifhelp", "-X"}, kJpifHelp, "", 0},
        {"-exejarhelp", "tool.exe", {}, {"-exejarhelp", "-help"}, kExeJarHelp, "", 0},
        {"-fullversion", "tool.exe", {}, {"-fullversion", "-help"}, "",
         "tool.exe full version \"1.4\"\n", 0},
        {"-fullversion names the launcher as invoked", "Viewer.EXE", {}, {"-fullversion"}, "",
         "Viewer.EXE full version \"1.4\"\n", 0},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.exeName = c.exeName;
        launch.rows = c.rows;
        launch.args = c.args;
        StubOutcome outcome = RunHelpLaunch("help", launch);
        EXPECT_EQ(c.status, outcome.result.status) << "what came on stderr:\n" << outcome.result.rawErr;
        // Both streams are compared whole, so a text written to the wrong one fails twice: missing
        // here and unexpected there.
        EXPECT_EQ(Crlf(c.out), outcome.result.out);
        EXPECT_EQ(Crlf(c.err), outcome.result.err);
        ExpectNoVmAndNoBox(outcome);
    }
}

// ------------------------------------------------------- the usage's VM list

struct UsageTableCase {
    const char* name;
    std::string jvmCfg;
    // The directory takes the first jvm.cfg entry's name without its first character, even for an
    // alias: -hotspot ALIASED_TO -server needs hotspot, not server, and client without its dash
    // needs lient.
    std::vector<std::string> vmTypes;  // the default VM must be loadable
    std::string vmLines;               // between the header and the options text
    std::string err;                   // jvm.cfg warnings, with "%s" for its path
};

// Puts a case's VM lines in place of the standard ones and keeps the rest of the usage. Both
// markers must occur in the standard text: without the second, substr throws; without the first,
// the whole usage is kept and the tail is repeated.
std::string UsageWithVmLines(const std::string& name, const std::string& vmLines) {
    std::string usage = StubUsageText(name);
    size_t from = usage.find("    -client\t");
    size_t to = usage.find("    -cp <class");
    return usage.substr(0, from) + vmLines + usage.substr(to);
}

// Known VMs come first and aliases second, each group in file order; the default is the first
// entry of whatever kind. The entries hotspot (alias), client, classic (alias), server are thus
// listed as client, server, hotspot, classic, with hotspot as default.
TEST(WineHelp, UsageListsKnownVmsThenSynonymsThenTheFirstEntryAsDefault) {
    const std::vector<UsageTableCase> cases = {
        {"an alias after the known VMs",
         "-client KNOWN\n-hotspot ALIASED_TO -client\n-server KNOWN\n",
         {"client", "server"},
         "    -client\t  to select the \"client\" VM\n"
         "    -server\t  to select the \"server\" VM\n"
         "    -hotspot\t  is a synonym for the \"client\" VM  [deprecated]\n"
         "                  The default VM is client.\n\n",
         ""},
        {"an alias first is still listed last and named as default",
         "-hotspot ALIASED_TO -server\n-client KNOWN\n-classic ALIASED_TO -client\n-server KNOWN\n",
         {"hotspot"},
         "    -client\t  to select the \"client\" VM\n"
         "    -server\t  to select the \"server\" VM\n"
         "    -hotspot\t  is a synonym for the \"server\" VM  [deprecated]\n"
         "    -classic\t  is a synonym for the \"client\" VM  [deprecated]\n"
         "                  The default VM is hotspot.\n\n",
         ""},
        {"WARN and ERROR entries are not listed, a WARN first is the default",
         "-classic WARN\n-client KNOWN\n-native ERROR\n-server KNOWN\n",
         {"classic"},
         "    -client\t  to select the \"client\" VM\n"
         "    -server\t  to select the \"server\" VM\n"
         "                  The default VM is classic.\n\n",
         ""},
        {"a name without its leading dash loses its first letter in quotes",
         "client KNOWN\n-server KNOWN\n",
         {"lient"},
         "    client\t  to select the \"lient\" VM\n"
         "    -server\t  to select the \"server\" VM\n"
         "                  The default VM is lient.\n\n",
         "Warning: no leading - on line 1 of `%s'\n"},
    };
    for (const UsageTableCase& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.jvmCfg = c.jvmCfg;
        launch.vmTypes = c.vmTypes;
        launch.args = {"-help"};
        StubOutcome outcome = RunHelpLaunch("usagevms", launch);
        std::string err = c.err;
        // The path can be filled in only now, because the runtime home is known from the outcome.
        // The test for the placeholder is needed, as replace throws when given npos.
        if (err.find("%s") != std::string::npos)
            err.replace(err.find("%s"), 2, WinVmConfigPath(WinePath(outcome.home)));
        EXPECT_EQ(0, outcome.result.status);
        EXPECT_EQ(Crlf(UsageWithVmLines("tool.exe", c.vmLines)), outcome.result.out);
        EXPECT_EQ(Crlf(err), outcome.result.err);
        ExpectNoVmAndNoBox(outcome);
    }
}

// ------------------------------------------------ the non-standard options

struct XusageCase {
    const char* name;
    std::vector<std::string> vmArgs;  // VM selection before -X
    std::string dir;                  // bin\<dir>\Xusage.txt is written ...
    const char* content;              // ... with this content; NULL: no file
    // Not passed through Crlf, since the line ends themselves are under test here.
    std::string out;                  // expected, exact
    std::string missingDir;           // when set: "Can't open" names bin\<this>\Xusage.txt
    size_t homeLength = 0;            // the runtime home's path length, when not the usual
};

// Ten lines of 51 bytes and two of 52 make 614 bytes. The first 128-byte boundary falls 26 bytes
// into the third line, so a line split between reads must come out whole.
std::string LongXusage() {
    std::string text;
    for (int i = 0; i < 12; i++)
        text += "    -Xoption" + std::to_string(i) + "     a line of the non-standard text\r\n";
    return text;
}

// Text mode turns CR LF into a line feed on reading and a line feed into CR LF on writing. Lines
// ending in CR LF therefore come out unchanged, while bare line feeds gain a CR.
TEST(WineHelp, DashXCopiesTheFileBesideTheLoadedVmLibraryInTextMode) {
    // The case table keeps a pointer into this string, so it must outlive the table and stay
    // unmodified.
    const std::string longText = LongXusage();  // over 128 bytes: several reads
    std::string longOut = longText;
    const std::vector<XusageCase> cases = {
        {"CR LF lines stay CR LF", {}, "client", "-Xmixed  mixed mode\r\n-Xint    interpreted\r\n",
         "-Xmixed  mixed mode\r\n-Xint    interpreted\r\n", ""},
        {"LF lines become CR LF", {}, "client", "a\nb\n", "a\r\nb\r\n", ""},
        {"a last line without line feed", {}, "client", "one\r\nlast", "one\r\nlast", ""},
        {"longer than one read", {}, "client", longText.c_str(), longOut, ""},
        {"empty file", {}, "client", "", "", ""},
        {"the selected VM's directory", {"-server"}, "server", "server text\n", "server text\r\n",
         ""},
        {"missing file", {}, "client", nullptr, "", "client"},
        {"a file beside another VM only", {"-server"}, "client", "client text\n", "", "server"},
        // bin\client\Xusage.txt adds 22 characters to the home's path.
        {"a path of 259 characters", {}, "client", "deep\n", "deep\r\n", "", 237},
        {"a path of 260 characters is not opened", {}, "client", "deep\n", "", "client", 238},
    };
    for (const XusageCase& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.args = c.vmArgs;
        launch.args.push_back("-X");
        // This second help option must lose to -X; if it were acted on, the usage would appear on
        // standard output.
        launch.args.push_back("-help");
        launch.runtimePathLength = c.homeLength;
        StubOutcome outcome = RunHelpLaunch("xusage", launch, [&](StubOutcome& o) {
            // A null content leaves the file out, whereas an empty string creates an empty file:
            // the first must fail with a message, the second succeeds with no output.
            if (c.content) WriteFile(o.home + "/bin/" + c.dir + "/Xusage.txt", c.content);
        });
        // Confirms that the home has exactly the length asked for, since one character decides the
        // result: 237 + 22 = 259 is opened, 238 + 22 = 260 is not.
        if (c.homeLength != 0) {
            EXPECT_EQ(c.homeLength, WinePath(outcome.home).size());
        }
        // The file written and the file looked for can differ: with -server selected and a text
        // only in bin\client, the launcher reports bin\server and does not fall back to the other.
        if (c.missingDir.empty()) {
            EXPECT_EQ(0, outcome.result.status);
            EXPECT_EQ(c.out, outcome.result.out);
            EXPECT_EQ("", outcome.result.err);
        } else {
            EXPECT_EQ(1, outcome.result.status);
            EXPECT_EQ("", outcome.result.out);
            // The message must give the full path, even when that path is too long to be opened.
            EXPECT_EQ("Can't open " + WinePath(outcome.home) + "\\bin\\" + c.missingDir +
                          "\\Xusage.txt\r\n",
                      outcome.result.err);
        }
        ExpectNoVmAndNoBox(outcome);
    }
}

}  // namespace
