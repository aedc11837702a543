// VM startup with the machine's real JDK: the launcher options turned into
// the VM option list, seen through trace mode's dump of the creation
// arguments and through what the created VM does with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "posix_expect.h"
#include "posix_rig.h"

using namespace expect;

namespace {


// What the created VM makes of the list.
enum class Outcome {
    Runs,     // created; app.Main runs
    Refused,  // creation fails: the VM's own line, then the launcher's box
    Aborts,   // the VM ends the process itself inside creation
};

struct OptionCase {
    const char* name;
    std::vector<std::string> options;    // launcher options before "-cp <classes> app.Main"
    std::vector<std::string> vmOptions;  // the entries they add to the list
    std::string launcherErr;             // the launcher's own warnings
    Outcome outcome;
    // Runs: the VM's own stderr text. Refused: the VM's line before the box.
    // Aborts: the first line the VM writes on stdout.
    std::string vmText;
    std::string vmOut = "";  // Runs: what the VM itself writes on stdout while it is created (normalised)
};

std::string Unrecognized(const std::string& option) {
    return "Unrecognized option: " + option + "\n";
}

const char* const kVmAbort = "Error occurred during initialization of VM\n";

std::string Retired(const std::string& option) {
    return "Warning: " + option + " option is no longer supported.\n";
}

// Every row of the option table, whole-text rows given a longer argument
// (then passed unchanged), prefix rows with and without more text.
std::vector<OptionCase> OptionCases() {
    return {
        {"verbosegc", {"-verbosegc"}, {"-verbose:gc"}, "", Outcome::Runs, "", "[log gc]\n"},
        {"t", {"-t"}, {"-Xt"}, "", Outcome::Refused, Unrecognized("-Xt")},
        {"tm", {"-tm"}, {"-Xtm"}, "", Outcome::Refused, Unrecognized("-Xtm")},
        {"tmLonger", {"-tmx"}, {"-tmx"}, "", Outcome::Refused, Unrecognized("-tmx")},
        {"debug", {"-debug"}, {"-Xdebug"}, "", Outcome::Runs, ""},
        {"noclassgc", {"-noclassgc"}, {"-Xnoclassgc"}, "", Outcome::Runs, ""},
        {"Xfuture", {"-Xfuture"}, {"-Xverify:all"}, "", Outcome::Runs, ""},
        {"XfutureLonger", {"-Xfuturex"}, {"-Xfuturex"}, "", Outcome::Refused, Unrecognized("-Xfuturex")},
        {"verify", {"-verify"}, {"-Xverify:all"}, "", Outcome::Runs, ""},
        {"verifyremote", {"-verifyremote"}, {"-Xverify:remote"}, "", Outcome::Runs, ""},
        {"noverify", {"-noverify"}, {"-Xverify:none"}, "", Outcome::Runs,
         "OpenJDK 64-Bit Server VM warning: Options -Xverify:none and -noverify were deprecated "
         "in JDK 13 and will likely be removed in a future release.\n"},
        {"prof", {"-prof"}, {"-Xrunhprof:cpu=old,file=java.prof"}, "", Outcome::Aborts, kVmAbort},
        {"profFile", {"-prof:x.hprof"}, {"-Xrunhprof:cpu=old,file=x.hprof"}, "", Outcome::Aborts, kVmAbort},
        {"profileSkipsSixthCharacter", {"-profile"}, {"-Xrunhprof:cpu=old,file=le"}, "", Outcome::Aborts, kVmAbort},
        {"profEmptyFile", {"-prof:"}, {"-Xrunhprof:cpu=old,file="}, "", Outcome::Aborts, kVmAbort},
        {"ss", {"-ss256k"}, {"-Xss256k"}, "", Outcome::Runs, ""},
        {"ssAlone", {"-ss"}, {"-Xss"}, "", Outcome::Refused, "Invalid thread stack size: -Xss\n"},
        {"oss", {"-oss256k"}, {"-Xoss256k"}, "", Outcome::Refused, Unrecognized("-Xoss256k")},
        {"osIsNoPrefixOfOss", {"-os"}, {"-os"}, "", Outcome::Refused, Unrecognized("-os")},
        {"ms", {"-ms64m"}, {"-Xms64m"}, "", Outcome::Runs, ""},
        {"msAnyText", {"-msfoo"}, {"-Xmsfoo"}, "", Outcome::Refused, "Invalid initial heap size: -Xmsfoo\n"},
        {"mx", {"-mx64m"}, {"-Xmx64m"}, "", Outcome::Runs, ""},
        {"mxAlone", {"-mx"}, {"-Xmx"}, "", Outcome::Refused, "Invalid maximum heap size: -Xmx\n"},
        {"XmxPassedThrough", {"-Xmx64m"}, {"-Xmx64m"}, "", Outcome::Runs, ""},
        {"propertyPassedThrough", {"-Dx=y"}, {"-Dx=y"}, "", Outcome::Runs, ""},
        {"loneDashPassed", {"-"}, {"-"}, "", Outcome::Refused, Unrecognized("-")},
        {"upperCaseHelpPassed", {"-HELP"}, {"-HELP"}, "", Outcome::Refused, Unrecognized("-HELP")},
        {"helpLonger", {"-helpx"}, {"-helpx"}, "", Outcome::Refused, Unrecognized("-helpx")},
        {"XLonger", {"-Xx"}, {"-Xx"}, "", Outcome::Refused, Unrecognized("-Xx")},
        {"cpLonger", {"-cpx"}, {"-cpx"}, "", Outcome::Refused, Unrecognized("-cpx")},
        {"jarLonger", {"-jarx"}, {"-jarx"}, "", Outcome::Refused, Unrecognized("-jarx")},
        {"versionLonger", {"-versionx"}, {"-versionx"}, "", Outcome::Refused, Unrecognized("-versionx")},
        {"checksource", {"-checksource"}, {}, Retired("-checksource"), Outcome::Runs, ""},
        {"cs", {"-cs"}, {}, Retired("-cs"), Outcome::Runs, ""},
        {"noasyncgc", {"-noasyncgc"}, {}, Retired("-noasyncgc"), Outcome::Runs, ""},
        {"checksourceLonger", {"-checksourcex"}, {"-checksourcex"}, "", Outcome::Refused,
         Unrecognized("-checksourcex")},
        {"warningsInOrderAmongOptions", {"-cs", "-Xmx64m", "-noasyncgc", "-debug"}, {"-Xmx64m", "-Xdebug"},
         Retired("-cs") + Retired("-noasyncgc"), Outcome::Runs, ""},
        {"classpathValueBeginningWithDash", {"-classpath", "-Xbogus"}, {"-Djava.class.path=-Xbogus"}, "",
         Outcome::Runs, ""},
    };
}

TEST(PosixVmStart, EveryOptionOfTheTableReachesTheVmAsTranslated) {
    Layout layout = MakeLayout("options");
    for (const OptionCase& c : OptionCases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = Concat(c.options, {"-cp", Classes(), "app.Main"});
        ProcessResult result = Launch({layout.tool, args, {}, layout.dir, "", true});
        std::vector<std::string> list = {"-Djava.class.path=."};
        list = Concat(list, c.vmOptions);
        list = Concat(list, {"-Djava.class.path=" + Classes(), "-Dsun.java.command=app.Main"});
        std::string throughDump = TraceThroughLoad(layout) + Dump(list);
        std::string out = Normalized(result.out);
        switch (c.outcome) {
        case Outcome::Runs:
            EXPECT_EQ(0, result.status);
            EXPECT_EQ(throughDump + c.vmOut + TraceAfterCreation("app.Main", {}) +
                          AppOutputWithCommand({}, Classes(), "app.Main"),
                      out);
            EXPECT_EQ(c.launcherErr + c.vmText, result.err);
            break;
        case Outcome::Refused:
            EXPECT_EQ(1, result.status);
            EXPECT_EQ(throughDump, out);
            EXPECT_EQ(c.launcherErr + c.vmText + Box("Could not create the Java virtual machine."),
                      result.err);
            break;
        case Outcome::Aborts:
            EXPECT_EQ(1, result.status);
            ASSERT_EQ(throughDump, out.substr(0, throughDump.size()));
            EXPECT_EQ(c.vmText, FirstLine(out.substr(throughDump.size())) + "\n");
            EXPECT_EQ(c.launcherErr, result.err);
            break;
        }
    }
}

// The ends of option parsing: what is taken as the jar or class, and where
// the application's arguments begin.
struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> list;  // the whole VM option list
    std::string mainClass;          // the trace's Main-Class ('' for a jar run)
    std::vector<std::string> appArgs;
    std::string classPath, command;  // as app.Main reports them
};

TEST(PosixVmStart, ParsingEndsAtTheClassOrJarAndTheRestBelongsToTheApplication) {
    Layout layout = MakeLayout("parse");
    std::string jar = JavaFixture("app.jar");
    std::string cp = "-Djava.class.path=" + Classes();
    std::vector<ParseCase> cases = {
        {"optionsBetweenJarAndItsFile", {"-jar", "-Dx=y", "-Xmx64m", jar, "a", "b"},
         {"-Djava.class.path=.", "-Dx=y", "-Xmx64m", "-Djava.class.path=" + jar,
          "-Dsun.java.command=" + jar + " a b"},
         "", {"a", "b"}, jar, jar + " a b"},
        {"jarRepeated", {"-jar", "-jar", jar},
         {"-Djava.class.path=.", "-Djava.class.path=" + jar, "-Dsun.java.command=" + jar}, "", {}, jar, jar},
        {"jarAfterTheClassIsAnArgument", {"-cp", Classes(), "app.Main", "-jar", "x"},
         {"-Djava.class.path=.", cp, "-Dsun.java.command=app.Main -jar x"}, "app.Main", {"-jar", "x"},
         Classes(), "app.Main -jar x"},
        {"optionsAfterTheClassAreArguments", {"-cp", Classes(), "app.Main", "-Xbogus", "-help", "-cp"},
         {"-Djava.class.path=.", cp, "-Dsun.java.command=app.Main -Xbogus -help -cp"}, "app.Main",
         {"-Xbogus", "-help", "-cp"}, Classes(), "app.Main -Xbogus -help -cp"},
        {"emptyArgumentGivesTwoBlanks", {"-cp", Classes(), "app.Main", "", "z"},
         {"-Djava.class.path=.", cp, "-Dsun.java.command=app.Main  z"}, "app.Main", {"", "z"}, Classes(),
         "app.Main  z"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult result = Launch({layout.tool, c.args, {}, layout.dir, "", true});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(TraceThroughLoad(layout) + Dump(c.list) + TraceAfterCreation(c.mainClass, c.appArgs) +
                      AppOutputWithCommand(c.appArgs, c.classPath, c.command),
                  Normalized(result.out));
        EXPECT_EQ("", result.err);
    }
}

// The list starts with room for 4 entries and doubles; every entry stays at
// its place. 18 entries pass 4, 8 and 16.
TEST(PosixVmStart, TheListGrowsPastFourAndEightEntriesInOrder) {
    Layout layout = MakeLayout("growth");
    for (int properties : {3, 4, 7, 15}) {
        SCOPED_TRACE(properties);
        std::vector<std::string> args, list = {"-Djava.class.path=."};
        for (int i = 0; i < properties; i++) {
            args.push_back("-Dp" + std::to_string(i) + "=" + std::to_string(100 + i));
            list.push_back(args.back());
        }
        args = Concat(args, {"-cp", Classes(), "app.Main", "z"});
        list = Concat(list, {"-Djava.class.path=" + Classes(), "-Dsun.java.command=app.Main z"});
        ProcessResult result = Launch({layout.tool, args, {}, layout.dir, "", true});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(TraceThroughLoad(layout) + Dump(list) + TraceAfterCreation("app.Main", {"z"}) +
                      AppOutputWithCommand({"z"}, Classes(), "app.Main z"),
                  Normalized(result.out));
        EXPECT_EQ("", result.err);
    }
}

// The first class-path entry comes from CLASSPATH, or "." without it; each
// -cp adds its own entry and the VM keeps the last definition.
struct ClassPathCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> args;
    std::vector<std::string> classPathEntries;  // the list's -Djava.class.path values, in order
    std::string mainClass;  // the trace's Main-Class ('' for a jar run)
    std::vector<std::string> appArgs;
    std::string command;
    std::string seenClassPath;  // what the application reports
};

TEST(PosixVmStart, ClassPathEntriesComeFromTheEnvironmentEachOptionAndTheJarInOrder) {
    Layout layout = MakeLayout("classpath");
    std::string jar = JavaFixture("app.jar");
    std::string missing = layout.dir + "/nothing-here";
    std::vector<ClassPathCase> cases = {
        {"unsetGivesDot", {}, {"-cp", Classes(), "app.Main"}, {".", Classes()}, "app.Main", {},
         "app.Main", Classes()},
        {"setButEmptyGivesEmpty", {{"CLASSPATH", ""}}, {"-cp", Classes(), "app.Main"}, {"", Classes()},
         "app.Main", {}, "app.Main", Classes()},
        {"setGivesItsValue", {{"CLASSPATH", Classes()}}, {"app.Main"}, {Classes()}, "app.Main", {},
         "app.Main", Classes()},
        {"lastOptionWins", {{"CLASSPATH", missing}}, {"-cp", missing, "-classpath", Classes(), "app.Main"},
         {missing, missing, Classes()}, "app.Main", {}, "app.Main", Classes()},
        {"jarComesAfterEveryOption", {{"CLASSPATH", missing}},
         {"-cp", missing + "/a", "-jar", "-classpath", missing + "/b", jar, "x"},
         {missing, missing + "/a", missing + "/b", jar}, "", {"x"}, jar + " x", jar},
    };
    for (const ClassPathCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult result = Launch({layout.tool, c.args, c.env, layout.dir, "", true});
        std::vector<std::string> list;
        for (const std::string& entry : c.classPathEntries) list.push_back("-Djava.class.path=" + entry);
        list.push_back("-Dsun.java.command=" + c.command);
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(TraceThroughLoad(layout) + Dump(list) + TraceAfterCreation(c.mainClass, c.appArgs) +
                      AppOutputWithCommand(c.appArgs, c.seenClassPath, c.command),
                  Normalized(result.out));
        EXPECT_EQ("", result.err);
    }
}

// "-version" ends parsing at once: nothing after it is translated, taken
// as the class or added as the command property.
TEST(PosixVmStart, VersionIgnoresWhatFollowsIt) {
    Layout layout = MakeLayout("version-args");
    ProcessResult result =
        Launch({layout.tool, {"-Xmx64m", "-version", "-Xbogus", "-t", "app.Main", "x"}, {}, layout.dir, "", true});
    // This JDK has no sun/misc/Version: the failed lookup is described and the
    // launch ends with the fatal message.
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(TraceThroughLoad(layout) + Dump({"-Djava.class.path=.", "-Xmx64m"}), Normalized(result.out));
    EXPECT_EQ("Exception in thread \"main\" java.lang.NoClassDefFoundError: sun/misc/Version",
              FirstLine(result.err));
    EXPECT_EQ(Box("Fatal exception occurred.  Program will exit."), LastLine(result.err));
}

// A class path option without its value ends the launch before any VM
// exists: the box, then the usage text.
TEST(PosixVmStart, ClassPathOptionAsLastArgumentShowsBoxAndUsage) {
    Layout layout = MakeLayout("cp-last");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string option;
    };
    std::vector<Case> cases = {
        {"cpAlone", {"-cp"}, "-cp"},
        {"classpathAfterOptions", {"-Xmx64m", "-Dx=y", "-classpath"}, "-classpath"},
        {"secondCpWithoutValue", {"-cp", Classes(), "-cp"}, "-cp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool trace : {false, true}) {
            SCOPED_TRACE(trace ? "traced" : "untraced");
            ProcessResult result = Launch({layout.tool, c.args, {}, layout.dir, "", trace});
            EXPECT_EQ(1, result.status);
            // No dump: no VM was created.
            EXPECT_EQ((trace ? TraceThroughLoad(layout) : "") + ServerUsage(), Normalized(result.out));
            EXPECT_EQ(Box(c.option + " requires class path specification"), result.err);
        }
    }
}

// An option the VM does not know fails the creation: the VM says why, and
// the launcher's box is the last line.
TEST(PosixVmStart, UnknownOptionFailsVmCreationWithTheJdk) {
    std::string dir = NewTestDir("bogus");
    std::string tool = InstallLauncher(dir);
    WriteJpif(dir + "/tool.jpif", {JdkHome()});
    ProcessResult result = Launch({tool, {"-Xbogus", "-cp", Classes(), "app.Main"}, {}, dir});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ("Unrecognized option: -Xbogus\n" +
                  Box("Could not create the Java virtual machine."),
              result.err);
}

// Without trace mode nothing but the application's own output appears, and
// the JDK's own home serves as well as one of the tests'.
TEST(PosixVmStart, UntracedLaunchWithTheJdkShowsOnlyTheApplication) {
    std::string dir = NewTestDir("jdk-plain");
    std::string tool = InstallLauncher(dir);
    WriteJpif(dir + "/tool.jpif", {JdkHome(), "-Xmx64m"});
    ProcessResult result = Launch({tool, {"-cp", Classes(), "app.Main", "a"}, {}, dir});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(AppOutputWithCommand({"a"}, Classes(), "app.Main a"), result.out);
    EXPECT_EQ("", result.err);
}

}  // namespace
