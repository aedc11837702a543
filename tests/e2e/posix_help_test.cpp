// The launcher's help output: the usage text with the runtime's VM table,
// the copy of the VM's non-standard options file, the jpif and embedded-jar
// help texts and the full-version line. All of them end the launch before
// a VM is created.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "posix_expect.h"
#include "posix_rig.h"
#include "../support/expected_texts.h"

using namespace expect;

namespace {

const std::string kJpifHelp = JpifHelpText();

const std::string kExeJarHelp = ExeJarHelpText();

std::string Select(const std::string& name, const std::string& type) {
    return "    " + name + "\t  to select the \"" + type + "\" VM\n";
}

std::string Synonym(const std::string& name, const std::string& type) {
    return "    " + name + "\t  is a synonym for the \"" + type + "\" VM  [deprecated]\n";
}

// Options that answer at once: their text, stream and status, also when
// options the VM would refuse stand before them (no VM is created).
struct AnswerCase {
    const char* name;
    std::vector<std::string> args;
    std::string out, err;
    int status;
};

TEST(PosixHelp, AnsweringOptionsWriteTheirTextAndEndBeforeAnyVm) {
    Layout layout = MakeLayout("answers", {}, "-server KNOWN\n", {"server"}, "xusage text\n");
    std::vector<AnswerCase> cases = {
        {"help", {"-help"}, ServerUsage(), "", 0},
        {"h", {"-h"}, ServerUsage(), "", 0},
        {"questionMark", {"-?"}, ServerUsage(), "", 0},
        {"helpAfterOptionsTheVmRefuses", {"-Xbogus", "-t", "-help"}, ServerUsage(), "", 0},
        {"helpAfterRetiredOption", {"-cs", "-h"}, ServerUsage(), "Warning: -cs option is no longer supported.\n", 0},
        {"X", {"-X"}, "xusage text\n", "", 0},
        {"jpifhelp", {"-jpifhelp"}, kJpifHelp, "", 0},
        {"jpifhelpThenX", {"-jpifhelp", "-X"}, kJpifHelp, "", 0},
        {"XThenJpifhelp", {"-X", "-jpifhelp"}, "xusage text\n", "", 0},
        {"exejarhelp", {"-exejarhelp"}, kExeJarHelp, "", 0},
        {"exejarhelpThenHelp", {"-exejarhelp", "-help"}, kExeJarHelp, "", 0},
        {"fullversion", {"-fullversion"}, "", "tool full version \"1.4\"\n", 0},
        {"fullversionThenHelp", {"-Xmx64m", "-fullversion", "-help"}, "", "tool full version \"1.4\"\n", 0},
        {"helpThenFullversion", {"-help", "-fullversion"}, ServerUsage(), "", 0},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool trace : {false, true}) {
            SCOPED_TRACE(trace ? "traced" : "untraced");
            ProcessResult result = Launch({layout.tool, c.args, {}, layout.dir, "", trace});
            EXPECT_EQ(c.status, result.status);
            // Traced: the lines through the library load and no dump of
            // creation arguments.
            EXPECT_EQ((trace ? TraceThroughLoad(layout) : "") + c.out, Normalized(result.out));
            EXPECT_EQ(c.err, result.err);
        }
    }
}

TEST(PosixHelp, JpifRowCanAskForHelp) {
    Layout layout = MakeLayout("row-help", {"-jpifhelp"});
    ProcessResult result = Launch({layout.tool, {"-help"}, {}, layout.dir});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(kJpifHelp, result.out);
    EXPECT_EQ("", result.err);
}

// The usage text lists the KNOWN entries, then the synonyms, and names the
// first entry as the default, whatever its kind.
struct UsageCase {
    const char* name;
    std::string jvmCfg;
    std::vector<std::string> vmTypes;  // library directories the home needs
    std::vector<std::string> args;     // before -help (a VM-selection option, when the default cannot be loaded)
    std::string vmLines, defaultVm;
    int noLeadingDashLine = 0;  // the jvm.cfg line warned about, 0 for none
};

TEST(PosixHelp, UsageListsTheVmTableOfTheRuntime) {
    std::vector<UsageCase> cases = {
        {"oneKnown", "-server KNOWN\n", {"server"}, {}, Select("-server", "server"), "server"},
        {"severalKnown", "-server KNOWN\n-client KNOWN\n-zero KNOWN\n", {"server"}, {},
         Select("-server", "server") + Select("-client", "client") + Select("-zero", "zero"), "server"},
        {"aliasesAfterAllKnown", "-server KNOWN\n-hotspot ALIASED_TO -server\n-client KNOWN\n-old ALIASED_TO -client\n",
         {"server"}, {},
         Select("-server", "server") + Select("-client", "client") + Synonym("-hotspot", "server") +
             Synonym("-old", "client"),
         "server"},
        {"aliasFirstIsStillListedLastAndNamedDefault", "-hotspot ALIASED_TO -server\n-server KNOWN\n",
         {"server"}, {"-server"}, Select("-server", "server") + Synonym("-hotspot", "server"), "hotspot"},
        {"warnAndErrorNotListed", "-server KNOWN\n-green WARN\n-native ERROR\n-client KNOWN\n", {"server"}, {},
         Select("-server", "server") + Select("-client", "client"), "server"},
        {"firstEntryWarnNamedDefault", "-classic WARN\n-server KNOWN\n", {"server"}, {"-server"},
         Select("-server", "server"), "classic"},
        {"firstEntryErrorNamedDefault", "-native ERROR\n-server KNOWN\n", {"server"}, {"-server"},
         Select("-server", "server"), "native"},
        {"aliasWithoutLeadingDash", "-server KNOWN\nhotspot ALIASED_TO xserver\n", {"server"}, {},
         Select("-server", "server") + Synonym("hotspot", "server"), "server", 2},
        {"nameWithoutLeadingDash", "server KNOWN\n", {"erver"}, {}, Select("server", "erver"), "erver", 1},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout = MakeLayout("usage", {}, c.jvmCfg, c.vmTypes);
        std::vector<std::string> args = c.args;
        args.push_back("-help");
        ProcessResult result = Launch({layout.tool, args, {}, layout.dir});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(UsageText("tool", c.vmLines, c.defaultVm), result.out);
        EXPECT_EQ(c.noLeadingDashLine == 0 ? ""
                                           : "Warning: no leading - on line " +
                                                 std::to_string(c.noLeadingDashLine) + " of `" +
                                                 layout.home + "/lib/jvm.cfg'\n",
                  result.err);
    }
}

// A row beginning with a blank has an empty name: listed with an empty
// type, and as the first entry an empty default.
TEST(PosixHelp, UsageShowsAnEmptyVmName) {
    Layout layout = MakeLayout("usage-empty", {}, " KNOWN\n-server KNOWN\n", {"server"});
    ProcessResult result = Launch({layout.tool, {"-server", "-help"}, {}, layout.dir});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(UsageText("tool", Select("", "") + Select("-server", "server"), ""), result.out);
    EXPECT_EQ("Warning: no leading - on line 1 of `" + layout.home + "/lib/jvm.cfg'\n", result.err);
}

TEST(PosixHelp, UsageWithTheJdksOwnTable) {
    std::string dir = NewTestDir("usage-jdk");
    std::string tool = InstallLauncher(dir);
    WriteJpif(dir + "/tool.jpif", {JdkHome()});
    ProcessResult result = Launch({tool, {"-help"}, {}, dir});
    EXPECT_EQ(0, result.status);
    // "-client IGNORE": the runtime does not ship that VM, and the usage
    // text does not offer it. A Java 9+ runtime's usage text gains the
    // forms of its command line.
    EXPECT_EQ(UsageText("tool",
                        Select("-server", "server") + Select("-zero", "zero") + Select("-dcevm", "dcevm"),
                        "server") +
                  ModernUsageOptionsText(':'),
              result.out);
    EXPECT_EQ("", result.err);
}

// The usage header and the full-version line name the launcher as
// invoked: argv[0] after its last '/'.
TEST(PosixHelp, LauncherIsNamedAsInvoked) {
    Layout layout = MakeLayout("names");
    struct Case {
        const char* name;
        std::string argv0, shown;
    };
    std::vector<Case> cases = {
        {"fullPath", "", "tool"},
        {"relativePath", "./tool", "tool"},
        {"otherNameAndDirectory", "/some/where/my-app", "my-app"},
        {"endingInSeparator", layout.dir + "/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult usage = Launch({layout.tool, {"-help"}, {}, layout.dir, c.argv0});
        EXPECT_EQ(0, usage.status);
        EXPECT_EQ(ServerUsage(c.shown), usage.out);
        EXPECT_EQ("", usage.err);
        ProcessResult version = Launch({layout.tool, {"-fullversion"}, {}, layout.dir, c.argv0});
        EXPECT_EQ(0, version.status);
        EXPECT_EQ("", version.out);
        EXPECT_EQ(c.shown + " full version \"1.4\"\n", version.err);
    }
}

TEST(PosixHelp, BareNameFoundThroughPath) {
    Layout layout = MakeLayout("bare");
    std::string cwd = NewTestDir("bare-cwd");
    const char* path = getenv("PATH");
    for (const char* option : {"-help", "-fullversion"}) {
        SCOPED_TRACE(option);
        ProcessSpec spec;
        spec.argv = {"tool", option};
        spec.searchPath = true;
        spec.clearEnv = true;
        spec.cwd = cwd;
        spec.setEnv = {{"PATH", layout.dir + ":" + (path != nullptr ? path : "/usr/bin:/bin")},
                       {"LANG", "C.UTF-8"},
                       {"ASAN_OPTIONS", "detect_leaks=0"}};
        ProcessResult result = RunProcess(spec);
        EXPECT_EQ(0, result.status);
        if (std::string(option) == "-help") {
            EXPECT_EQ(ServerUsage(), result.out);
            EXPECT_EQ("", result.err);
        } else {
            EXPECT_EQ("", result.out);
            EXPECT_EQ("tool full version \"1.4\"\n", result.err);
        }
    }
}

// -X copies Xusage.txt from beside the loaded VM library byte for byte,
// only a carriage return before a line feed dropped.
struct XusageCase {
    const char* name;
    const char* file;  // NULL: no file
    std::string out;
};

TEST(PosixHelp, NonStandardOptionsFileIsCopied) {
    std::string longText;
    for (int i = 0; i < 40; i++) longText += "    -Xline" + std::to_string(i) + " some text\n";  // > 128 bytes
    std::vector<XusageCase> cases = {
        {"short", "    -Xmixed           mixed mode execution (default)\n",
         "    -Xmixed           mixed mode execution (default)\n"},
        {"longerThanOneRead", longText.c_str(), longText},
        {"empty", "", ""},
        {"noLineFeedAtEnd", "last line", "last line"},
        {"crLfLines", "one\r\ntwo\r\n\r\n", "one\ntwo\n\n"},
        {"loneCarriageReturnKept", "a\rb\r\n", "a\rb\n"},
        {"tabsAndPercent", "\t%s %d\n", "\t%s %d\n"},
    };
    for (const XusageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout = MakeLayout("xusage", {}, "-server KNOWN\n", {"server"}, c.file);
        ProcessResult result = Launch({layout.tool, {"-Xmx64m", "-X"}, {}, layout.dir});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(c.out, result.out);
        EXPECT_EQ("", result.err);
    }
}

TEST(PosixHelp, MissingNonStandardOptionsFileCannotBeOpened) {
    Layout layout = MakeLayout("xusage-missing");
    ProcessResult result = Launch({layout.tool, {"-X"}, {}, layout.dir});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ("Can't open " + layout.home + "/lib/server/Xusage.txt\n", result.err);

    // The machine's JDK has no such file beside its libjvm.so.
    std::string dir = NewTestDir("xusage-jdk");
    std::string tool = InstallLauncher(dir);
    WriteJpif(dir + "/tool.jpif", {JdkHome()});
    result = Launch({tool, {"-X"}, {}, dir});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ("Can't open " + JdkHome() + "/lib/server/Xusage.txt\n", result.err);
}

// The file's path is formed in 260 places: 259 characters still fit,
// 260 count as a file that cannot be opened.
TEST(PosixHelp, NonStandardOptionsPathAtItsLengthLimit) {
    for (size_t length : {259u, 260u}) {
        SCOPED_TRACE(length);
        std::string dir = NewTestDir("xusage-long");
        const std::string tail = "/lib/server/Xusage.txt";
        std::string home = dir + "/" + std::string(length - dir.size() - 1 - tail.size(), 'h');
        MakeRuntimeHome(home, "-server KNOWN\n", {"server"}, "text\n");
        std::string tool = InstallLauncher(dir);
        WriteJpif(dir + "/tool.jpif", {home});
        ASSERT_EQ(length, (home + tail).size());
        ProcessResult result = Launch({tool, {"-X"}, {}, dir});
        if (length < 260) {
            EXPECT_EQ(0, result.status);
            EXPECT_EQ("text\n", result.out);
            EXPECT_EQ("", result.err);
        } else {
            EXPECT_EQ(1, result.status);
            EXPECT_EQ("", result.out);
            EXPECT_EQ("Can't open " + home + tail + "\n", result.err);
        }
    }
}

}  // namespace
