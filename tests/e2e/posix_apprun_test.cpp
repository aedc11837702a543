// Whole launches with the machine's real JDK: the main class found and run,
// every failure reported with its message and status, the version report,
// the order of output around the VM's destruction and the trace lines of
// the application run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "posix_expect.h"
#include "posix_rig.h"

using namespace expect;

namespace {


const std::string kFatal = "Fatal exception occurred.  Program will exit.";

std::string VersionFixtureRow() {
    return "--patch-module=jdk.unsupported=" + JavaFixture("version");
}

// The launch the launcher was made for: a copy beside its jpif file, the
// class path of the jars beside it, one argument.
TEST(PosixAppRun, RoadOfOneLaunch) {
    std::string dir = NewTestDir("road");
    std::string tool = InstallLauncher(dir);
    WriteJpif(dir + "/tool.jpif", {JdkHome(), "-cp", "$JARS_PATH$", "app.Main"});
    CopyFile(JavaFixture("app.jar"), dir + "/a.jar", 0644);
    ProcessResult result = Launch({tool, {"-v"}, {}, dir});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(AppOutputWithCommand({"-v"}, dir + "/patch.jar:" + dir + "/a.jar", "app.Main -v"), result.out);
    EXPECT_EQ("", result.err);
}

// The ways of naming what to run, and the arguments main receives.
struct RunCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> appArgs;
    std::string classPath, command;
};

TEST(PosixAppRun, MainReceivesExactlyTheApplicationArguments) {
    Layout layout = MakeLayout("runs");
    std::string jar = JavaFixture("app.jar");
    std::vector<RunCase> cases = {
        {"dottedClass", {"-cp", Classes(), "app.Main", "x"}, {"x"}, Classes(), "app.Main x"},
        {"slashedClass", {"-cp", Classes(), "app/Main", "x"}, {"x"}, Classes(), "app/Main x"},
        {"jar", {"-jar", jar, "a", "b"}, {"a", "b"}, jar, jar + " a b"},
        {"noArguments", {"-cp", Classes(), "app.Main"}, {}, Classes(), "app.Main"},
        {"argumentsLikeOptions", {"-cp", Classes(), "app.Main", "-help", "-version", "-jar", "-Xmx64m"},
         {"-help", "-version", "-jar", "-Xmx64m"}, Classes(), "app.Main -help -version -jar -Xmx64m"},
        {"blanksInsideAnArgument", {"-cp", Classes(), "app.Main", "two words", ""}, {"two words", ""}, Classes(),
         "app.Main two words "},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult result = Launch({layout.tool, c.args, {}, layout.dir});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(AppOutputWithCommand(c.appArgs, c.classPath, c.command), result.out);
        EXPECT_EQ("", result.err);
    }
}

TEST(PosixAppRun, ArgumentsOutsideAsciiAreDecodedInTheLocalesCharacterSet) {
    Layout layout = MakeLayout("utf8");
    std::vector<std::string> args = {"h\xC3\xA9llo", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE2\x82\xAC"};
    ProcessResult result =
        Launch({layout.tool, Concat({"-cp", Classes(), "app.Main"}, args), {{"LC_ALL", "C.UTF-8"}}, layout.dir});
    EXPECT_EQ(0, result.status);
    std::string out = AppOutputWithCommand(args, Classes(), "app.Main " + args[0] + " " + args[1] + " " + args[2]);
    // The code points are those of the decoded text, not of its bytes.
    ASSERT_NE(std::string::npos, out.find("codepoints=[68 e9 6c 6c 6f ][65e5 672c ][20ac ]\n"));
    EXPECT_EQ(out, result.out);
    EXPECT_EQ("", result.err);
}

// Every failure a real VM can produce: what the VM describes (its first
// line), then the launcher's box as the last line, and the status.
struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::string described;  // start of the VM's description; empty: nothing described
    std::string box;
};

TEST(PosixAppRun, FailuresAreDescribedThenReportedInTheBox) {
    Layout layout = MakeLayout("failures");
    std::string absent = layout.dir + "/absent.jar";
    const std::string exception = "Exception in thread \"main\" ";
    std::vector<FailureCase> cases = {
        {"jarWithoutMainClass", {"-jar", JavaFixture("noattr.jar")}, "", "",
         "Failed to load Main-Class manifest attribute from\n" + JavaFixture("noattr.jar")},
        {"jarWithoutManifest", {"-jar", JavaFixture("nomanifest.jar"), "x"}, "", "",
         "Failed to load Main-Class manifest attribute from\n" + JavaFixture("nomanifest.jar")},
        {"missingJar", {"-jar", absent}, "", exception + "java.nio.file.NoSuchFileException: " + absent + "\n", kFatal},
        {"missingClass", {"-cp", Classes(), "app.Missing"}, "",
         exception + "java.lang.NoClassDefFoundError: app/Missing\n", "Could not find the main class. Program will exit."},
        {"classNameWithClassSuffix", {"-cp", Classes(), "app.Main.class"}, "",
         exception + "java.lang.NoClassDefFoundError: app/Main/class\n",
         "Could not find the main class. Program will exit."},
        {"missingClassOfJar", {"-jar", JavaFixture("missingmain.jar")}, "",
         exception + "java.lang.NoClassDefFoundError: app/Missing\n",
         "Could not find the main class.  Program will exit."},
        // The JDK's GetStaticMethodID leaves NoSuchMethodError pending: the
        // launcher describes it and ends with the fatal message.
        {"noMainMethod", {"-cp", Classes(), "app.NoMain"}, "", exception + "java.lang.NoSuchMethodError: ", kFatal},
        {"mainNotPublic", {"-cp", Classes(), "app.NotPublic"}, "", "", "Main method not public."},
        {"mainThrows", {"-cp", Classes(), "app.Thrower", "a"}, "thrower started\n",
         exception + "java.lang.IllegalStateException: boom\n", kFatal},
        {"mainOfJarThrows", {"-jar", JavaFixture("thrower.jar")}, "thrower started\n",
         exception + "java.lang.IllegalStateException: boom\n", kFatal},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult result = Launch({layout.tool, c.args, {}, layout.dir});
        EXPECT_EQ(1, result.status);
        EXPECT_EQ(c.out, result.out);
        if (c.described.empty()) {
            EXPECT_EQ(Box(c.box), result.err);
        } else {
            EXPECT_EQ(c.described, result.err.substr(0, c.described.size()));
            EXPECT_EQ(Box(c.box), LastLine(result.err));
            // The launcher's box comes once, after the description.
            EXPECT_EQ(result.err.find("Java Virtual Machine Launcher: "), result.err.size() - Box(c.box).size());
        }
    }
}

// The VM's exit log ("-Xlog:gc+heap+exit") is written when the VM is
// destroyed: it shows the exception described before the destruction, the
// box after it, and the usage text written while the VM still exists.
TEST(PosixAppRun, VmIsDestroyedAfterTheDescriptionAndUsageAndBeforeTheBox) {
    Layout layout = MakeLayout("order");
    {
        SCOPED_TRACE("exception");
        ProcessResult result =
            Launch({layout.tool, {"-Xlog:gc+heap+exit:stderr", "-cp", Classes(), "app.Thrower"}, {}, layout.dir});
        EXPECT_EQ(1, result.status);
        EXPECT_EQ("thrower started\n", result.out);
        std::string err = Normalized(result.err);
        EXPECT_EQ("Exception in thread \"main\" java.lang.IllegalStateException: boom\n", FirstLine(err) + "\n");
        std::string end = "[log gc,heap,exit]\n" + Box(kFatal);
        ASSERT_GE(err.size(), end.size());
        EXPECT_EQ(end, err.substr(err.size() - end.size()));
    }
    {
        SCOPED_TRACE("message without exception");
        ProcessResult result =
            Launch({layout.tool, {"-Xlog:gc+heap+exit:stderr", "-cp", Classes(), "app.NotPublic"}, {}, layout.dir});
        EXPECT_EQ(1, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ("[log gc,heap,exit]\n" + Box("Main method not public."), Normalized(result.err));
    }
    {
        SCOPED_TRACE("usage");
        ProcessResult result = Launch({layout.tool, {"-Xlog:gc+heap+exit:stdout"}, {}, layout.dir});
        EXPECT_EQ(1, result.status);
        EXPECT_EQ(ServerUsage() + "[log gc,heap,exit]\n", Normalized(result.out));
        EXPECT_EQ("", result.err);
    }
}

// Nothing to run named: after the VM was created the usage text, status 1,
// no box.
TEST(PosixAppRun, NothingToRunShowsTheUsageText) {
    Layout layout = MakeLayout("nothing");
    std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"noArguments", {}},
        {"onlyOptions", {"-Xmx64m", "-Dx=y", "-cp", Classes()}},
        {"jarWithoutFile", {"-jar"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ProcessResult result = Launch({layout.tool, c.second, {}, layout.dir});
        EXPECT_EQ(1, result.status);
        EXPECT_EQ(ServerUsage(), result.out);
        EXPECT_EQ("", result.err);
    }
}

// -version and -showversion, with the machine's JDK (no sun/misc/Version:
// the failed lookup is described, fatal message) and with the fixture class
// patched into jdk.unsupported.
struct VersionCase {
    const char* name;
    bool fixture;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;  // exact; with described set, the start of the VM's description
    bool described;
};

TEST(PosixAppRun, VersionReport) {
    Layout plain = MakeLayout("version");
    Layout patched = MakeLayout("version-fixture", {VersionFixtureRow()});
    const std::string missing = "Exception in thread \"main\" java.lang.NoClassDefFoundError: sun/misc/Version\n";
    const std::string version = "fixture version 1.4.2\n";
    std::vector<VersionCase> cases = {
        {"versionWithoutReport", false, {"-version"}, 1, "", missing, true},
        {"showversionWithoutReport", false, {"-showversion", "-cp", Classes(), "app.Main"}, 1, "", missing, true},
        {"version", true, {"-version"}, 0, "", version, false},
        {"versionBeforeClass", true, {"-version", "-cp", Classes(), "app.Main"}, 0, "", version, false},
        {"versionEndsParsingBeforeShowversion", true, {"-version", "-showversion"}, 0, "", version, false},
        {"showversionThenVersion", true, {"-showversion", "-version"}, 0, "", version, false},
        {"showversionWithClass", true, {"-showversion", "-cp", Classes(), "app.Main", "a"}, 0,
         AppOutputWithCommand({"a"}, Classes(), "app.Main a"), version + "\n", false},
        {"showversionWithJar", true, {"-showversion", "-jar", JavaFixture("app.jar")}, 0,
         AppOutputWithCommand({}, JavaFixture("app.jar"), JavaFixture("app.jar")), version + "\n", false},
        {"showversionWithNothingToRun", true, {"-showversion"}, 1, ServerUsage(), version + "\n", false},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Layout& layout = c.fixture ? patched : plain;
        ProcessResult result = Launch({layout.tool, c.args, {}, layout.dir});
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(c.out, result.out);
        if (c.described) {
            EXPECT_EQ(c.err, result.err.substr(0, c.err.size()));
            EXPECT_EQ(Box(kFatal), LastLine(result.err));
        } else {
            EXPECT_EQ(c.err, result.err);
        }
    }
}

// The trace lines of the run: the creation time, the class as named ('' for
// a jar), the application's arguments (index right-aligned in two places),
// the class load time and the closing banner, also when the class is not
// found.
struct TraceCase {
    const char* name;
    std::vector<std::string> rows;  // further jpif rows
    std::vector<std::string> args;
    std::vector<std::string> list;  // the VM option list after "-Djava.class.path=."
    std::string mainClass;
    std::vector<std::string> appArgs;
    int status;
    std::string appOut, err;  // err: exact, or the last line when lastLineOnly
    bool lastLineOnly;
};

TEST(PosixAppRun, TraceLinesOfTheRun) {
    std::string jar = JavaFixture("app.jar");
    std::string cp = "-Djava.class.path=" + Classes();
    std::vector<std::string> eleven = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    std::string elevenText = "a b c d e f g h i j k";
    std::vector<TraceCase> cases = {
        {"classWithElevenArguments", {}, Concat({"-cp", Classes(), "app.Main"}, eleven),
         {cp, "-Dsun.java.command=app.Main " + elevenText}, "app.Main", eleven, 0,
         AppOutputWithCommand(eleven, Classes(), "app.Main " + elevenText), "", false},
        {"jarShowsEmptyMainClass", {}, {"-jar", jar, "x"},
         {"-Djava.class.path=" + jar, "-Dsun.java.command=" + jar + " x"}, "", {"x"}, 0,
         AppOutputWithCommand({"x"}, jar, jar + " x"), "", false},
        {"classNotFound", {}, {"-cp", Classes(), "app.Missing"}, {cp, "-Dsun.java.command=app.Missing"},
         "app.Missing", {}, 1, "", Box("Could not find the main class. Program will exit."), true},
        {"showversionBeforeTheRunLines", {VersionFixtureRow()}, {"-showversion", "-cp", Classes(), "app.Main"},
         {VersionFixtureRow(), cp, "-Dsun.java.command=app.Main"}, "app.Main", {}, 0,
         AppOutputWithCommand({}, Classes(), "app.Main"), "fixture version 1.4.2\n\n", false},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout = MakeLayout("trace-run", c.rows);
        ProcessResult result = Launch({layout.tool, c.args, {}, layout.dir, "", true});
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(TraceThroughLoad(layout) + Dump(Concat({"-Djava.class.path=."}, c.list)) +
                      TraceAfterCreation(c.mainClass, c.appArgs) + c.appOut,
                  Normalized(result.out));
        EXPECT_EQ(c.err, c.lastLineOnly ? LastLine(result.err) : result.err);
    }
}

// Without a class or jar the run ends before its trace lines: the dump,
// then the usage text.
TEST(PosixAppRun, NothingToRunWritesNoRunTraceLines) {
    Layout layout = MakeLayout("trace-nothing");
    ProcessResult result = Launch({layout.tool, {"-Dx=y"}, {}, layout.dir, "", true});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(TraceThroughLoad(layout) + Dump({"-Djava.class.path=.", "-Dx=y"}) + ServerUsage(),
              Normalized(result.out));
    EXPECT_EQ("", result.err);
}

}  // namespace
