// launcher.exe under Wine with the stub VM: loading jvm.dll and resolving
// its entry points, the creation call and its arguments, the trace dump of
// them, and the translation of the launcher's options into the VM option
// list the stub receives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "wine_stub_layout.h"

namespace {

// The path is fixed to the client VM because the default jvm.cfg of StubLaunch names -client first
// and the cases here never pick another. A home whose Windows path is C:\t\rt gives
// C:\t\rt\bin\client\jvm.dll, the text expected in the boxes.
std::string ClientVmPath(const StubOutcome& outcome) {
    return WinePath(outcome.home) + "\\bin\\client\\jvm.dll";
}

// Unlike StubLogHas, which needs the whole line, this compares only the start, so a test can rule
// out a "main " line whatever its arguments. A line shorter than the prefix compares unequal, and
// an empty log gives false.
bool LogHasPrefix(const StubOutcome& outcome, const std::string& prefix) {
    for (const std::string& line : outcome.log)
        if (line.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// ---------------------------------------------------------------- loading

struct LoadCase {
    const char* name;
    // Goes to StubLaunch::variant and so picks the stub build laid out as jvm.dll. "nodefault"
    // loads as a library but lacks one entry point.
    std::string variant;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing. The file they need comes in as the argument, since its directory does not
    // exist yet when the table is built.
    void (*spoil)(const std::string& vmFile);  // changes bin\client\jvm.dll, or NULL
    // Must contain "%s": the test passes the result of find straight to replace, which throws
    // std::out_of_range when nothing was found.
    const char* boxFormat;                     // "%s" = the library path
};

// Three ways for the load step to fail, told apart by the box alone: a library that does not load
// says "Error loading", one that loads without the entry point says "can't find JNI interfaces".
// Status, trace, empty standard error and empty stub log are the same for all.
TEST(WineVmLoad, UnloadableLibraryOrMissingEntryPointEndsWithStatus6BeforeAnyOption) {
    const std::vector<LoadCase> cases = {
        {"a text file named jvm.dll", "full",
         [](const std::string& vm) { WriteFile(vm, "this is no library\r\n"); },
         "Error loading: %s"},
        {"a directory named jvm.dll", "full",
         [](const std::string& vm) {
             // mkdir fails while a file of that name exists, so the stub library laid out before
             // has to go first.
             RemoveTree(vm);
             mkdir(vm.c_str(), 0755);
         },
         "Error loading: %s"},
        {"a library without JNI_GetDefaultJavaVMInitArgs", "nodefault", nullptr,
         "Error: can't find JNI interfaces in: %s"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.variant = c.variant;
        launch.trace = true;
        // Options are parsed only after the load: none of these is looked at.
        launch.args = {"-help", "-fullversion", "app.Main"};
        // The class is one the stub knows, so the failure seen cannot come from a missing class.
        launch.env = {{"STUBJVM_CLASSES", "app/Main"}};
        // The spoiling has to run as the prepare step: by then MakeWinRuntimeHome has put jvm.dll
        // in place, and the launcher has not started. Each case gets its own layout, so a spoiled
        // library does not reach the next one.
        StubOutcome outcome = RunStubLaunch("load", launch, [&](StubOutcome& o) {
            if (c.spoil) c.spoil(o.home + "/bin/client/jvm.dll");
        });
        // Only known after the run, because RunStubLaunch makes the directory.
        std::string path = ClientVmPath(outcome);
        std::string box = c.boxFormat;
        box.replace(box.find("%s"), 2, path);
        EXPECT_EQ(6, outcome.result.status);
        // The trace ends with the library path: no timing line after a failed load.
        EXPECT_TRUE(MatchesWithNumbers(Crlf(StubTraceUntilLoad(outcome)), outcome.result.out))
            << outcome.result.out;
        EXPECT_EQ("", outcome.result.err);
        HasOnlyBox(outcome.result, box);
        // RunStubLaunch leaves the log empty when the stub wrote no file, so this shows that no
        // call the stub logs was made, not even in the variant that does load.
        EXPECT_EQ(std::vector<std::string>{}, outcome.log);
    }
}

// A runtime of the other architecture: its jvm.dll (the stub VM of the
// other build) does not load into the launcher's process (Windows' error
// 193), which ends like any library that does not load.
TEST(WineVmLoad, LibraryOfTheOtherArchitectureDoesNotLoad) {
    const std::string other = WinLauncherArch() == "win64" ? "win32" : "win64";
    // Needs a second Windows build, which not every run is given; without it there is no library
    // to put in place, so the test is skipped instead of failing.
    if (!WinBuildGiven(other)) GTEST_SKIP() << "no " << other << " Windows build was given";
    StubLaunch launch;
    launch.trace = true;
    launch.args = {"app.Main"};
    launch.env = {{"STUBJVM_CLASSES", "app/Main"}};
    StubOutcome outcome = RunStubLaunch("otherarch", launch, [&](StubOutcome& o) {
        // Replaces the matching stub under the same name, so jvm.cfg and the path in the trace
        // stay as in a normal launch and only the machine type of the file differs.
        CopyFile(WinBuildDir(other) + "/fixtures/stubjvm/full/jvm.dll", o.home + "/bin/client/jvm.dll",
                 0755);
    });
    EXPECT_EQ(6, outcome.result.status);
    EXPECT_TRUE(MatchesWithNumbers(Crlf(StubTraceUntilLoad(outcome)), outcome.result.out))
        << outcome.result.out;
    EXPECT_EQ("", outcome.result.err);
    // The same text as for a text file named jvm.dll: the launcher does not name the architecture
    // when row 1 gives the runtime directly.
    HasOnlyBox(outcome.result, "Error loading: " + ClientVmPath(outcome));
    EXPECT_EQ(std::vector<std::string>{}, outcome.log);
}

// --------------------------------------------------------------- creation

TEST(WineVmCreate, CreationGetsVersion12NoUnrecognizedAndNeverAsksForDefaults) {
    StubLaunch launch;
    launch.args = {"-verbosegc", "app.Main"};
    launch.env = {{"STUBJVM_CLASSES", "app/Main"}};
    StubOutcome outcome = RunStubLaunch("create", launch);
    EXPECT_EQ(0, outcome.result.status);
    EXPECT_EQ("", outcome.result.out);
    // This line comes from the stub and ends in a bare "\n", so it is not passed through Crlf as
    // the launcher's own texts are.
    EXPECT_EQ("stubjvm: DestroyJavaVM\n", outcome.result.err);
    EXPECT_TRUE(outcome.result.boxes.empty());
    // Must be an ASSERT: log[0] is read next, and indexing an empty vector is undefined.
    ASSERT_FALSE(outcome.log.empty());
    // 0x00010002 is JNI version 1.2, major number in the high 16 bits and minor in the low. The
    // three options are the default class path, the one translated argument and the command
    // property.
    EXPECT_EQ("create version=0x00010002 ignoreUnrecognized=0 nOptions=3", outcome.log[0]);
    EXPECT_EQ((std::vector<std::string>{"-Djava.class.path=.", "-verbose:gc",
                                        "-Dsun.java.command=app.Main"}),
              StubOptions(outcome));
    // The launcher insists on finding JNI_GetDefaultJavaVMInitArgs, as the "nodefault" load case
    // shows, yet does not call it.
    EXPECT_FALSE(StubLogHas(outcome, "getdefault"));
    EXPECT_FALSE(StubLogHas(outcome, "bad extraInfo"));
}

struct CreateFailCase {
    const char* name;
    std::string result;  // STUBJVM_CREATE_RESULT
    std::vector<std::string> args;
    // Used twice: compared with what StubOptions extracts, and expanded into the full log
    // expected.
    std::vector<std::string> options;
};

// The positive result matters: a launcher testing only for negative values would go on with a VM
// that was not created. The other cases show that a failed creation hides the version output and
// the usage text.
TEST(WineVmCreate, CreationFailureShowsItsBoxWithStatus1AndDestroysNothing) {
    const std::vector<CreateFailCase> cases = {
        {"negative result, a class named", "-1", {"app.Main", "x"},
         {"-Djava.class.path=.", "-Dsun.java.command=app.Main x"}},
        {"positive result", "1", {"app.Main"},
         {"-Djava.class.path=.", "-Dsun.java.command=app.Main"}},
        // -version and the usage for nothing to run come only after creation.
        {"-version", "-6", {"-version"}, {"-Djava.class.path=."}},
        {"nothing to run", "-1", {}, {"-Djava.class.path=."}},
    };
    for (const CreateFailCase& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.args = c.args;
        launch.env = {{"STUBJVM_CREATE_RESULT", c.result},
                      {"STUBJVM_CLASSES", "app/Main;sun/misc/Version"}};
        StubOutcome outcome = RunStubLaunch("createfail", launch);
        EXPECT_EQ(1, outcome.result.status);
        EXPECT_EQ("", outcome.result.out);
        EXPECT_EQ("", outcome.result.err);
        HasOnlyBox(outcome.result, "Could not create the Java virtual machine.");
        EXPECT_EQ(c.options, StubOptions(outcome));
        // The whole log is compared, so a later main or DestroyJavaVM line would fail the test.
        // With two options it has four lines: the create line, option[0], option[1] and "create
        // failed".
        std::vector<std::string> expectedLog = {
            "create version=0x00010002 ignoreUnrecognized=0 nOptions=" +
            std::to_string(c.options.size())};
        for (size_t i = 0; i < c.options.size(); i++)
            expectedLog.push_back("option[" + std::to_string(i) + "]=" + c.options[i]);
        expectedLog.push_back("create failed");
        EXPECT_EQ(expectedLog, outcome.log);
    }
}

// More than ten options are needed to see the padding: "[ 9]" and "[10]" have the same width. The
// twelve are the default class path, the row's class path, nine translated arguments and the
// command property.
TEST(WineVmCreate, TraceDumpsTheInitArgsWithTwoPlaceIndexesAndNoCreationTimeOnFailure) {
    StubLaunch launch;
    launch.trace = true;
    launch.rows = {"-cp", "r1;r2"};
    launch.args = {"-verbosegc", "-Da=1", "-Db=2", "-Dc=3", "-Dd=4", "-De=5", "-Df=6", "-Dg=7",
                   "-Dh=8", "app.Main", "x y", "z"};
    launch.env = {{"STUBJVM_CREATE_RESULT", "-1"}};
    StubOutcome outcome = RunStubLaunch("dump", launch);
    // The two jpif rows appear as java.cfg[1] and java.cfg[2], after the runtime row at index 0,
    // so they have to be handed to StubTraceUntilLoad.
    std::string expected = StubTraceUntilLoad(outcome, launch.rows) +
                           "<N> micro seconds to LoadJavaVM\n"
                           "JavaVM args:\n"
                           "    version 0x00010002, ignoreUnrecognized is JNI_FALSE, nOptions is 12\n"
                           "    option[ 0] = '-Djava.class.path=.'\n"
                           "    option[ 1] = '-Djava.class.path=r1;r2'\n"
                           "    option[ 2] = '-verbose:gc'\n"
                           "    option[ 3] = '-Da=1'\n"
                           "    option[ 4] = '-Db=2'\n"
                           "    option[ 5] = '-Dc=3'\n"
                           "    option[ 6] = '-Dd=4'\n"
                           "    option[ 7] = '-De=5'\n"
                           "    option[ 8] = '-Df=6'\n"
                           "    option[ 9] = '-Dg=7'\n"
                           "    option[10] = '-Dh=8'\n"
                           "    option[11] = '-Dsun.java.command=app.Main x y z'\n";
    // The pattern has to reach the end of the output, so a creation time printed after the dump
    // would make the match fail.
    EXPECT_TRUE(MatchesWithNumbers(Crlf(expected), outcome.result.out)) << outcome.result.out;
    EXPECT_EQ(1, outcome.result.status);
    EXPECT_EQ("", outcome.result.err);
    HasOnlyBox(outcome.result, "Could not create the Java virtual machine.");
    EXPECT_EQ(12u, StubOptions(outcome).size());
}

// ------------------------------------------------------------ option table

struct OptionCase {
    const char* name;
    std::vector<std::string> rows;  // jpif rows after the runtime's
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> options;  // as the stub received them
    // Written with "\n" in the table; the test converts it with Crlf and then appends the stub's
    // own line unconverted.
    std::string warnings;              // the launcher's stderr before the stub's line
    std::string out;
    std::string mainLine;  // the stub's "main ..." log line; empty: main is not called
};

// Numbered("-Dp", 2) gives "-Dp0=v" and "-Dp1=v". The texts all differ, so a swapped or lost entry
// shows up in a comparison.
std::vector<std::string> Numbered(const std::string& prefix, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; i++) texts.push_back(prefix + std::to_string(i) + "=v");
    return texts;
}

// The first list is taken by value and extended as a copy, so calls can be nested and the caller's
// list stays as it was.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first option expected in each case that does not set CLASSPATH. A CLASSPATH that is set but
// empty replaces the dot with an empty path.
const std::string kDot = "-Djava.class.path=.";

// Some rows look odd but are exact. "-prof" alone means java.prof; longer forms lose their first
// six characters, so "-profile" yields "le" and "-profx" nothing. "-cp" takes the next text even
// if it is "-foo" or empty. A second "-jar" vanishes. The command property joins with single
// spaces, so "app.Main", "", "b c", "" becomes "app.Main  b c " with its trailing space. The last
// case sends 42 options, past the 32 mark.
TEST(WineVmOptions, EachLauncherOptionReachesTheVmAsItsTranslationInOrder) {
    const std::vector<OptionCase> cases = {
        {"no option", {}, {"app.Main"}, {}, {kDot, "-Dsun.java.command=app.Main"}, "", "",
         "main app/Main args="},
        {"whole-text translations", {},
         {"-verbosegc", "-t", "-tm", "-debug", "-noclassgc", "-Xfuture", "-verify", "-verifyremote",
          "-noverify", "app.Main"},
         {},
         {kDot, "-verbose:gc", "-Xt", "-Xtm", "-Xdebug", "-Xnoclassgc", "-Xverify:all",
          "-Xverify:all", "-Xverify:remote", "-Xverify:none", "-Dsun.java.command=app.Main"},
         "", "", "main app/Main args="},
        {"-prof variants", {},
         {"-prof", "-prof:x.hprof", "-profile", "-prof:", "-profx", "app.Main"},
         {},
         {kDot, "-Xrunhprof:cpu=old,file=java.prof", "-Xrunhprof:cpu=old,file=x.hprof",
          "-Xrunhprof:cpu=old,file=le", "-Xrunhprof:cpu=old,file=",
          "-Xrunhprof:cpu=old,file=", "-Dsun.java.command=app.Main"},
         "", "", "main app/Main args="},
        {"-ss -oss -ms -mx prefixes", {},
         {"-ss256k", "-ss", "-oss1m", "-oss", "-ms64m", "-msfoo", "-mx", "-mx128m", "app.Main"},
         {},
         {kDot, "-Xss256k", "-Xss", "-Xoss1m", "-Xoss", "-Xms64m", "-Xmsfoo", "-Xmx", "-Xmx128m",
          "-Dsun.java.command=app.Main"},
         "", "", "main app/Main args="},
        {"passed through unchanged", {},
         {"-Xmx64m", "-HELP", "-", "-Dp=v w", "-verbose:class", "-helpx", "-versionx", "-Xfuturex",
          "-verbosegcx", "-tmx", "-csx", "-jarx", "-cpx", "-Xx", "-J-foo", "app.Main"},
         {},
         {kDot, "-Xmx64m", "-HELP", "-", "-Dp=v w", "-verbose:class", "-helpx", "-versionx",
          "-Xfuturex", "-verbosegcx", "-tmx", "-csx", "-jarx", "-cpx", "-Xx", "-J-foo",
          "-Dsun.java.command=app.Main"},
         "", "", "main app/Main args="},
        {"options no longer supported warn and add nothing", {},
         {"-checksource", "-cs", "-noasyncgc", "-verbosegc", "app.Main"},
         {},
         {kDot, "-verbose:gc", "-Dsun.java.command=app.Main"},
         "Warning: -checksource option is no longer supported.\n"
         "Warning: -cs option is no longer supported.\n"
         "Warning: -noasyncgc option is no longer supported.\n",
         "", "main app/Main args="},
        {"class path options at their places, rows before arguments", {"-cp", "r1;r2"},
         {"-classpath", "u1", "-cp", "-foo", "-verbosegc", "-cp", "", "app.Main", "x"},
         {},
         {kDot, "-Djava.class.path=r1;r2", "-Djava.class.path=u1", "-Djava.class.path=-foo",
          "-verbose:gc", "-Djava.class.path=", "-Dsun.java.command=app.Main x"},
         "", "", "main app/Main args=[x]"},
        {"jar run: options between -jar and the jar, jar entry after all", {},
         {"-cp", "a", "-jar", "-verbose", "-jar", "-cp", "b", "app.jar", "p", "q"},
         {{"STUBJVM_JARS", "app.jar=app.Main"}},
         {kDot, "-Djava.class.path=a", "-verbose", "-Djava.class.path=b",
          "-Djava.class.path=app.jar", "-Dsun.java.command=app.jar p q"},
         "", "", "main app/Main args=[p][q]"},
        {"everything after the class belongs to the application", {},
         {"app.Main", "-jar", "x", "-verbosegc", "-help", "-cp"},
         {},
         {kDot, "-Dsun.java.command=app.Main -jar x -verbosegc -help -cp"},
         "", "", "main app/Main args=[-jar][x][-verbosegc][-help][-cp]"},
        {"command property neither quotes nor drops arguments", {},
         {"app.Main", "", "b c", ""},
         {},
         {kDot, "-Dsun.java.command=app.Main  b c "},
         "", "", "main app/Main args=[][b c][]"},
        {"CLASSPATH set", {}, {"-cp", "x", "app.Main"},
         {{"CLASSPATH", "C:\\lib\\a.jar;."}},
         {"-Djava.class.path=C:\\lib\\a.jar;.", "-Djava.class.path=x",
          "-Dsun.java.command=app.Main"},
         "", "", "main app/Main args="},
        {"CLASSPATH set but empty", {}, {"app.Main"}, {{"CLASSPATH", ""}},
         {"-Djava.class.path=", "-Dsun.java.command=app.Main"}, "", "", "main app/Main args="},
        {"-version ends the parse: nothing after it is looked at", {},
         {"-verbosegc", "-version", "-debug", "-cp", "app.Main", "x"},
         {},
         {kDot, "-verbose:gc"},
         "", "stub VM version 1.4\n", ""},
        {"the list grows past 4, 8, 16 and 32 entries keeping its order", {},
         Concat(Numbered("-Dp", 40), {"app.Main"}),
         {},
         Concat(Concat({kDot}, Numbered("-Dp", 40)), {"-Dsun.java.command=app.Main"}),
         "", "", "main app/Main args="},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.rows = c.rows;
        launch.args = c.args;
        launch.env = c.env;
        // Both classes are offered in each case: app/Main for the normal runs and sun/misc/Version
        // for the one that prints the version.
        launch.env.push_back({"STUBJVM_CLASSES", "app/Main;sun/misc/Version"});
        StubOutcome outcome = RunStubLaunch("options", launch);
        EXPECT_EQ(0, outcome.result.status);
        EXPECT_EQ(c.out, outcome.result.out);
        EXPECT_EQ(Crlf(c.warnings) + "stubjvm: DestroyJavaVM\n", outcome.result.err);
        EXPECT_TRUE(outcome.result.boxes.empty());
        ASSERT_FALSE(outcome.log.empty());
        EXPECT_EQ("create version=0x00010002 ignoreUnrecognized=0 nOptions=" +
                      std::to_string(c.options.size()),
                  outcome.log[0]);
        EXPECT_EQ(c.options, StubOptions(outcome));
        // An empty mainLine demands that main is not called at all, as with -version; otherwise
        // the exact line with its bracketed arguments must be there.
        if (c.mainLine.empty())
            EXPECT_FALSE(LogHasPrefix(outcome, "main "));
        else
            EXPECT_TRUE(StubLogHas(outcome, c.mainLine));
        // The VM is destroyed in the -version run too, not only after a main method.
        EXPECT_TRUE(StubLogHas(outcome, "DestroyJavaVM"));
    }
}

struct MissingPathCase {
    const char* name;
    std::vector<std::string> rows, args;
    // The complete box text; it repeats the spelling the user gave, -cp or -classpath.
    const char* box;
};

// Options are parsed after the library is loaded but before the VM is created, so the missing
// value ends the launch with an empty stub log. Valid options ahead of it, as in the second case,
// do not reach the VM either.
TEST(WineVmOptions, ClassPathOptionWithoutValueShowsBoxAndUsageAndCreatesNoVm) {
    const std::vector<MissingPathCase> cases = {
        {"-cp alone", {}, {"-cp"}, "-cp requires class path specification"},
        {"-classpath after other options", {}, {"-verbosegc", "-cp", "a", "-classpath"},
         "-classpath requires class path specification"},
        {"-cp as the last jpif row", {"-cp"}, {}, "-cp requires class path specification"},
    };
    for (const MissingPathCase& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.rows = c.rows;
        launch.args = c.args;
        StubOutcome outcome = RunStubLaunch("nocp", launch);
        EXPECT_EQ(1, outcome.result.status);
        // The usage text goes to standard output and the complaint only to the box, which leaves
        // standard error empty.
        EXPECT_EQ(Crlf(StubUsageText("tool.exe")), outcome.result.out);
        EXPECT_EQ("", outcome.result.err);
        HasOnlyBox(outcome.result, c.box);
        EXPECT_EQ(std::vector<std::string>{}, outcome.log);
    }
}

}  // namespace
