// The Java 9+ command line on the machine's JDK 17 and Temurin 25: long
// options with a separate value, modules to run, the version and help
// options of the new spelling. Each form also runs against a copy of the
// same JDK without its release file, where it is handled as it always was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "posix_expect.h"
#include "posix_rig.h"

using namespace expect;

namespace {

// One JDK to run the whole suite on. A further JDK is a further value in the two
// INSTANTIATE_TEST_SUITE_P lists at the ends of the suites.
struct ModernJdk {
    // Becomes the suffix of the test's name, so it must keep to letters, digits and underscores,
    // and differ from the other values.
    const char* name;
    // A function and not a path: it is called in SetUp, when the test runs, and an empty result
    // there means the JDK is not installed.
    std::string (*home)();
};

// The exact text the probe program writes to its output stream. The values go in as they are: the
// caller writes "null" for a property that is not set and joins the arguments with "|", so the
// arguments a and b are given here as "a|b".
std::string ProbeOutput(const std::string& opens, const std::string& prop, const std::string& module,
                        const std::string& args) {
    return "opens java.lang=" + opens + "\nprobe.prop=" + prop + "\nmodule=" + module + "\nargs=" + args + "\n";
}

// What the probe reports for java.lang when no --add-opens has reached the VM. A case that expects
// this instead of "yes" shows that nothing opened the package.
const std::string kClosed = "no (InaccessibleObjectException)";

// Gives each test two launchers on the same JDK: tool_, whose runtime has its release file, and
// old_, whose runtime is a copy without it. A test compares the new command line with the old one
// by choosing between them in Run.
class PosixJava9 : public testing::TestWithParam<ModernJdk> {
 protected:
    void SetUp() override {
        jdk_ = GetParam().home();
        // GTEST_SKIP returns from SetUp at once and googletest then leaves the test's body out, so
        // no test sees the fields below while they are still empty.
        if (jdk_.empty()) GTEST_SKIP() << GetParam().name << " is not installed on this machine";
        dir_ = Real(NewTestDir("java9"));
        tool_ = InstallLauncher(dir_);
        // The only row is the JDK under test, so the launcher of this directory is tied to it.
        WriteJpif(dir_ + "/tool.jpif", {jdk_});
        // The same JDK without its release file: the old command line.
        std::string oldDir = dir_ + "/old";
        // The second launcher needs a directory of its own: both read a file named tool.jpif, and
        // in one directory the second would overwrite the first.
        MakeDir(oldDir);
        old_ = InstallLauncher(oldDir);
        MakeJdkCopy(oldDir + "/jdk", jdk_);
        // This has to come after the copy is made. The entry is removed from the copy, while jdk_
        // keeps its release file, on which the tests of the new options depend and which one of
        // them reads for the version.
        unlink((oldDir + "/jdk/release").c_str());
        WriteJpif(oldDir + "/tool.jpif", {oldDir + "/jdk"});
    }
    // Starts tool_, or old_ when old is set, with no variables of its own and with dir_ as the
    // current directory; file names given without a path, such as @cp.txt, are found because of
    // that. With trace set, the output also holds the launcher's listing of VM options, so it can
    // be searched but not compared as a whole.
    ProcessResult Run(const std::vector<std::string>& args, bool old = false, bool trace = false) {
        return Launch({old ? old_ : tool_, args, {}, dir_, "", trace});
    }
    std::string jdk_, dir_, tool_, old_;
};

// The module hello in a form that records its main class, so "-m hello" is enough to run it.
std::string Mods() { return JavaFixture("mods"); }
// The same module name without a recorded main class: "-m hello" ends in an error here, and the
// class must be given as hello/hello.Main.
std::string ExplodedMods() { return JavaFixture("mods-exploded"); }
std::string ProbeClasses() { return JavaFixture("probe-classes"); }

}  // namespace

// The probe's answer shows whether an option took effect: "yes" needs --add-opens to have reached
// the VM with its value, and a probe that runs at all needs the class path. In the case with "-cp"
// twice, the first is the value of --add-modules and the second is the option that takes
// ProbeClasses().
TEST_P(PosixJava9, LongOptionsTakeTheirValueFromTheNextArgumentOrAfterEquals) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"--add-opens in two arguments",
         {"--add-opens", "java.base/java.lang=ALL-UNNAMED", "-cp", ProbeClasses(), "probe.Probe", "a"},
         ProbeOutput("yes", "null", "null", "a")},
        {"--add-opens= in one",
         {"--add-opens=java.base/java.lang=ALL-UNNAMED", "-cp", ProbeClasses(), "probe.Probe"},
         ProbeOutput("yes", "null", "null", "")},
        {"--class-path in two arguments", {"--class-path", ProbeClasses(), "-Dprobe.prop=v", "probe.Probe"},
         ProbeOutput(kClosed, "v", "null", "")},
        {"--class-path=", {"--class-path=" + ProbeClasses(), "probe.Probe", "x y"},
         ProbeOutput(kClosed, "null", "null", "x y")},
        {"a value that looks like an option", {"--add-modules", "-cp", "-cp", ProbeClasses(), "probe.Probe"}, ""},
        {"--enable-preview passes as it is", {"--enable-preview", "-cp", ProbeClasses(), "probe.Probe"},
         ProbeOutput(kClosed, "null", "null", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult result = Run(c.args);
        // An empty out marks the case in which the VM ends the process. ProbeOutput never returns
        // an empty text, so a case that should run cannot be taken for it.
        if (c.out.empty()) {
            // "--add-modules -cp": the VM is told to resolve a module "-cp",
            // and says so on its output stream as it ends the process.
            EXPECT_EQ(1, result.status);
            EXPECT_NE(std::string::npos, result.out.find("Module -cp not found")) << result.out;
            continue;
        }
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ(c.out, result.out);
        EXPECT_EQ("", result.err);
    }
}

// What follows the module belongs to the application, even when it looks like an option:
// "-version" after hello/hello.Main comes back as the probe's argument and prints no version.
// Status, output and errors are compared whole, so a stray message on either stream fails the
// case.
TEST_P(PosixJava9, ModulesRunByNameWithOrWithoutTheirMainClass) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {"-p, -m with the class the module records", {"-p", Mods(), "-m", "hello", "a", "b"}, 0,
         ProbeOutput(kClosed, "null", "hello", "a|b"), ""},
        {"-m with the class named", {"-p", ExplodedMods(), "-m", "hello/hello.Main", "-version"}, 0,
         ProbeOutput(kClosed, "null", "hello", "-version"), ""},
        {"--module-path= and --module=", {"--module-path=" + ExplodedMods(), "--module=hello/hello.Main", "z"}, 0,
         ProbeOutput(kClosed, "null", "hello", "z"), ""},
        {"--module with the class named", {"--module-path", Mods(), "--module", "hello/hello.Main"}, 0,
         ProbeOutput(kClosed, "null", "hello", ""), ""},
        {"-server after -p <path>", {"-p", Mods(), "-server", "-Dprobe.prop=p", "-m", "hello"}, 0,
         ProbeOutput(kClosed, "p", "hello", ""), ""},
        {"--add-opens to the module", {"-p", Mods(), "--add-opens", "java.base/java.lang=hello", "-m", "hello"}, 0,
         ProbeOutput("yes", "null", "hello", ""), ""},
        {"a module that records no main class", {"-p", ExplodedMods(), "-m", "hello"}, 1, "",
         Box("Error: module hello records no main class: give -m hello/<mainclass>")},
        // The VM reports a module it cannot find while it is created, on its
        // output stream, and ends the process itself: no box can follow.
        {"a module that is not found", {"-p", Mods(), "-m", "nosuch"}, 1,
         "Error occurred during initialization of boot layer\n"
         "java.lang.module.FindException: Module nosuch not found\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult result = Run(c.args);
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(c.out, result.out);
        EXPECT_EQ(c.err, result.err);
    }
}

// A module run through the trace: the VM options in their order, an empty
// class path as java gives a module run without one, the initial module
// and its class at the place of -m, the command property from -m's text.
TEST_P(PosixJava9, ModuleRunGivesTheVmItsOptionsInOrder) {
    // The two flags choose the launcher with the release file and turn the trace on. The path and
    // the class are given in the two-argument form on purpose: the dump below shows them rewritten
    // as one option each.
    ProcessResult result = Run({"-p", Mods(), "--add-modules=java.sql", "-m", "hello/hello.Main", "a", "b"},
                               false, true);
    EXPECT_EQ(0, result.status) << result.err;
    // Dump makes one block of text, and it is searched for as a whole. An option missing, added
    // between two others or out of order therefore fails the test, while other trace output before
    // and after the block does not matter.
    std::string dump = Dump({"-Djava.class.path=", "--module-path=" + Mods(), "--add-modules=java.sql",
                             "-Djdk.module.main=hello", "-Djdk.module.main.class=hello.Main",
                             "-Dsun.java.command=hello/hello.Main a b"});
    EXPECT_NE(std::string::npos, result.out.find(dump)) << result.out;
    // The class of a module travels in -Djdk.module.main.class, so the main class that the trace
    // names separately is empty.
    EXPECT_NE(std::string::npos, result.out.find("Main-Class is ''\n")) << result.out;
}

// The message repeats the option as it was typed, with the "=" when that was part of it:
// "--module-path=" and "--module-path" give different texts. In the last case a value is there,
// but the part before the slash, the module's name, is empty, and that counts as missing.
TEST_P(PosixJava9, AMissingValueShowsItsBoxThenTheUsage) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-p"}, "-p requires module path specification"},
        {{"-cp", "x", "--module-path"}, "--module-path requires module path specification"},
        {{"--module-path="}, "--module-path= requires module path specification"},
        {{"--class-path"}, "--class-path requires class path specification"},
        {{"--add-modules="}, "--add-modules= requires modules to be specified"},
        {{"--add-opens"}, "--add-opens requires opens specification"},
        {{"-m"}, "-m requires module name"},
        {{"--module="}, "--module= requires module name"},
        {{"-p", "x", "--module", "/hello.Main"}, "--module requires module name"},
    };
    // Taken once as the text to compare with. A missing value must print the same usage on the
    // output stream, but with status 1 and the box on the error stream, where --help leaves status
    // 0 and no error.
    ProcessResult help = Run({"--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_EQ("", help.err);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ProcessResult result = Run(c.args);
        EXPECT_EQ(1, result.status);
        EXPECT_EQ(Box(c.message), result.err);
        EXPECT_EQ(help.out, result.out);
    }
}

TEST_P(PosixJava9, VersionAndHelpOfTheNewSpelling) {
    ProcessSpec java;
    java.argv = {jdk_ + "/bin/java", "--version"};
    // Without this, variables of the machine that runs the tests, such as JDK_JAVA_OPTIONS, could
    // change what java prints and so the text the launcher is measured against.
    java.clearEnv = true;
    ProcessResult reference = RunProcess(java);
    // An ASSERT, because the comparisons below mean nothing when the JDK's own java did not give
    // its version.
    ASSERT_EQ(0, reference.status);

    // A class is named as well, to show that --version ends the launch before it: had the probe
    // run, its four lines would follow the version.
    ProcessResult version = Run({"--version", "-cp", ProbeClasses(), "probe.Probe"});
    EXPECT_EQ(0, version.status);
    EXPECT_EQ(reference.out, version.out);
    EXPECT_EQ("", version.err);

    // The counterpart that goes on: the version comes first, then the probe's lines, both on the
    // output stream.
    ProcessResult show = Run({"--show-version", "-cp", ProbeClasses(), "probe.Probe"});
    EXPECT_EQ(0, show.status);
    EXPECT_EQ(reference.out + ProbeOutput(kClosed, "null", "null", ""), show.out);
    EXPECT_EQ("", show.err);

    ProcessResult help = Run({"--help"});
    EXPECT_EQ(0, help.status);
    // The list of VMs in the usage depends on the JDK. The zero and dcevm lines are expected just
    // for the JDK that JdkHome() names, and the resolved paths are compared so that two spellings
    // of one directory count as the same.
    EXPECT_EQ(UsageText("tool",
                        "    -server\t  to select the \"server\" VM\n" +
                            std::string(Real(jdk_) == Real(JdkHome())
                                            ? "    -zero\t  to select the \"zero\" VM\n"
                                              "    -dcevm\t  to select the \"dcevm\" VM\n"
                                            : ""),
                        "server") +
                  ModernUsageOptionsText(':'),
              help.out);
}

// Without a release file that says 9 or later, every new form is an option
// like any other, given to the VM as it is (which refuses it), or a class
// name.
TEST_P(PosixJava9, WithoutTheReleaseFileEveryFormIsHandledAsBefore) {
    // The VM itself knows the "=" form of --module-path: the first option
    // it refuses is named.
    struct Case {
        std::vector<std::string> args;
        // The option the VM names as it refuses to start. In the first two cases the word after
        // that option is no longer its value and can at most be a class name; it does not show in
        // the result, because creating the VM fails before a class is looked for.
        std::string refused;
    } cases[] = {
        {{"--add-opens", "java.base/java.lang=ALL-UNNAMED", "-cp", ProbeClasses(), "probe.Probe"}, "--add-opens"},
        {{"-p", Mods(), "-m", "hello"}, "-p"},
        {{"--version"}, "--version"},
        {{"--module-path=" + Mods(), "--module=hello/hello.Main"}, "--module=hello/hello.Main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        ProcessResult result = Run(c.args, true);
        EXPECT_EQ(1, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ("Unrecognized option: " + c.refused + "\n" + Box("Could not create the Java virtual machine."),
                  result.err);
    }
    // Asked with the old spelling, since --help is itself an unknown option to this launcher.
    ProcessResult help = Run({"-help"}, true);
    EXPECT_EQ(std::string::npos, help.out.find("--module-path")) << "the usage text of the old command line";
}

// Options may stand between -jar and the jar, with the release file or
// without it; without it only -cp and -classpath take a value, so the
// -server after -cp is the class path, not a VM's name (the class is then
// not found there).
TEST_P(PosixJava9, OptionsBeforeTheJarAndAClassPathThatLooksLikeAVmName) {
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "without the release file" : "with the release file");
        ProcessResult jar = Run({"-jar", "-Dprobe.prop=between", JavaFixture("probe.jar"), "a"}, old);
        EXPECT_EQ(0, jar.status) << jar.err;
        EXPECT_EQ(ProbeOutput(kClosed, "between", "null", "a"), jar.out);
        EXPECT_EQ("", jar.err);
    }
    // Here "-server" is the name of a directory that does not exist. If it were taken as the
    // choice of a VM, probe.Probe would become the class path and no class would be left to run,
    // which ends differently.
    ProcessResult classPath = Run({"-cp", "-server", "probe.Probe"}, true);
    EXPECT_EQ(1, classPath.status);
    EXPECT_EQ("", classPath.out);
    EXPECT_NE(std::string::npos, classPath.err.find("ClassNotFoundException: probe.Probe")) << classPath.err;
    std::string box = Box("Could not find the main class. Program will exit.");
    // The box must be the last thing on the error stream, after the exception's text, so the tail
    // of the box's length is compared. The min keeps the start from going below zero: with 10
    // characters of errors and a box of 60 it is 10 - 10 = 0, and the whole text is compared and
    // reported, where 10 - 60 would wrap round and make substr throw.
    EXPECT_EQ(box, classPath.err.substr(classPath.err.size() - std::min(box.size(), classPath.err.size())))
        << classPath.err;
}

// The last argument turns each parameter into a name, so a failure reads .../jdk17 or
// .../temurin25 and not .../0 or .../1.
INSTANTIATE_TEST_SUITE_P(Jdks, PosixJava9,
                         testing::Values(ModernJdk{"jdk17", JdkHome}, ModernJdk{"temurin25", Temurin25Home}),
                         [](const testing::TestParamInfo<ModernJdk>& info) { return info.param.name; });

namespace {

// The same suite's fixtures for the sources of arguments besides the
// command line.
class PosixJava9Sources : public PosixJava9 {
 protected:
    // Writes into dir_, the current directory of the launched process. A test can therefore use
    // the returned path or just the name: "@" + options and "@app.options" reach the same file.
    std::string File(const std::string& name, const std::string& text) {
        WriteFile(dir_ + "/" + name, text);
        return dir_ + "/" + name;
    }
};

}  // namespace

TEST_P(PosixJava9Sources, ArgumentFilesStandForTheArgumentsTheyHold) {
    // One file that covers the syntax: a comment on its own line and one after an argument, both
    // kinds of quotes, and an escaped quote inside quotes. Its @not-a-file must come out
    // unchanged, since an argument file is not expanded inside another.
    std::string options = File("app.options",
                               "# the probe's options\n"
                               "-cp '" + ProbeClasses() + "'\n"
                               "\"-Dprobe.prop=two words\" # a comment after them\n"
                               "probe.Probe @not-a-file \"an \\\"argument\\\"\"\n");
    File("cp.txt", ProbeClasses() + "\n");
    File("opens.txt", "--add-opens\n  java.base/java.lang=ALL-UNNAMED\n");
    // The length is given because the constructor for a plain C string would stop at the NUL. The
    // text -Dx=1 is five characters, and the sixth is the NUL the case is about.
    File("nul.txt", std::string("-Dx=1\0", 6));
    File("stop.txt", "--disable-@files\n");
    MakeDir(dir_ + "/a-directory");
    std::string big = dir_ + "/big.txt";
    // 64 << 20 is 67108864 characters, exactly 64 MiB; the "-Dx=" before them takes the file four
    // bytes past the limit.
    WriteFile(big, "-Dx=" + std::string(64 << 20, 'x'));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {"quotes, a comment, a literal @ inside the file", {"@" + options, "u"}, 0,
         ProbeOutput(kClosed, "two words", "null", "@not-a-file|an \"argument\"|u"), ""},
        {"relative to the current directory", {"@app.options"}, 0,
         ProbeOutput(kClosed, "two words", "null", "@not-a-file|an \"argument\""), ""},
        {"in the place of a value", {"-cp", "@cp.txt", "probe.Probe"}, 0, ProbeOutput(kClosed, "null", "null", ""),
         ""},
        {"an option and its value on two lines", {"@opens.txt", "-cp", ProbeClasses(), "probe.Probe"}, 0,
         ProbeOutput("yes", "null", "null", ""), ""},
        {"@@ and a lone @ after the class are the application's", {"-cp", ProbeClasses(), "probe.Probe", "@@x", "@", "@cp.txt"},
         0, ProbeOutput(kClosed, "null", "null", "@@x|@|@cp.txt"), ""},
        {"--disable-@files stops the expansion", {"--disable-@files", "-cp", "@cp.txt", "probe.Probe"}, 1, "", ""},
        {"--disable-@files in a file is the launcher's too", {"@stop.txt", "-cp", ProbeClasses(), "probe.Probe"}, 0,
         ProbeOutput(kClosed, "null", "null", ""), ""},
        {"--disable-@files in a file stops the expansion", {"@stop.txt", "-cp", "@cp.txt", "probe.Probe"}, 1, "", ""},
        {"a missing file", {"@missing.txt", "probe.Probe"}, 1, "", Box("Error: could not open `missing.txt'")},
        {"a directory", {"@" + dir_ + "/a-directory"}, 1, "", Box("Error: could not open `" + dir_ + "/a-directory'")},
        {"a NUL byte", {"@nul.txt"}, 1, "", Box("Error: could not open `nul.txt'")},
        {"more than 64 MiB", {"@" + big}, 1, "", Box("Error: could not open `" + big + "'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult result = Run(c.args);
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(c.out, result.out);
        // These cases are recognised by the words in their name, so renaming one changes how it is
        // checked. Their class path is the literal text "@cp.txt", the class is not found, and the
        // error stream holds a Java stack trace, of which one part is looked for.
        if (std::string(c.name).find("stops the expansion") != std::string::npos)
            EXPECT_NE(std::string::npos, result.err.find("ClassNotFoundException: probe.Probe")) << result.err;
        else
            EXPECT_EQ(c.err, result.err);
    }
    // "@@x" among the options is the argument "@x": here the class to run.
    ProcessResult literal = Run({"-cp", ProbeClasses(), "@@probe.Probe"});
    // One @ is taken off and the rest is not read as a file. The VM's message shows the class name
    // with a slash for the dot.
    EXPECT_NE(std::string::npos, literal.err.find("NoClassDefFoundError: @probe/Probe")) << literal.err;
}

// The variable's options stand before the typed ones, and the VM keeps the last value of a
// property: with -Dprobe.prop=env in the variable and -Dprobe.prop=typed on the command line the
// probe sees "typed". Whatever would choose what to run, or end the launch as -version does, is
// refused with the argument named as it was written.
TEST_P(PosixJava9Sources, JdkJavaOptionsComeFirstAndMayNotSayWhatToRun) {
    File("env.options", "-Dprobe.prop=from-file\n");
    struct Case {
        const char* name;
        std::string value;
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {"an option", "-Dprobe.prop=\"from env\"", {"-cp", ProbeClasses(), "probe.Probe"}, 0,
         ProbeOutput(kClosed, "from env", "null", ""), ""},
        {"typed options override it", "-Dprobe.prop=env --add-opens java.base/java.lang=ALL-UNNAMED",
         {"-Dprobe.prop=typed", "-cp", ProbeClasses(), "probe.Probe"}, 0, ProbeOutput("yes", "typed", "null", ""), ""},
        {"an argument file in it", "@env.options", {"-cp", ProbeClasses(), "probe.Probe"}, 0,
         ProbeOutput(kClosed, "from-file", "null", ""), ""},
        {"-jar", "-jar x.jar", {}, 1, "", Box("Error: -jar is not allowed in JDK_JAVA_OPTIONS")},
        {"-m", "-p x -m hello", {}, 1, "", Box("Error: -m is not allowed in JDK_JAVA_OPTIONS")},
        {"--module=", "--module=hello", {}, 1, "", Box("Error: --module=hello is not allowed in JDK_JAVA_OPTIONS")},
        {"-version", "-version", {}, 1, "", Box("Error: -version is not allowed in JDK_JAVA_OPTIONS")},
        {"--help", "--help", {}, 1, "", Box("Error: --help is not allowed in JDK_JAVA_OPTIONS")},
        {"a class name", "-cp x probe.Probe", {}, 1, "", Box("Error: probe.Probe is not allowed in JDK_JAVA_OPTIONS")},
        {"an unmatched quote", "-Dx=\"y", {}, 1, "", Box("Error: JDK_JAVA_OPTIONS holds a quote without its match")},
        {"an empty argument", "\"\"", {}, 1, "", Box("Error: an empty argument is not allowed in JDK_JAVA_OPTIONS")},
        {"an empty argument among others", "-Dx=1 '' -Dy=2", {}, 1, "",
         Box("Error: an empty argument is not allowed in JDK_JAVA_OPTIONS")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Launch is called directly because Run passes no variables.
        ProcessResult result = Launch({tool_, c.args, {{"JDK_JAVA_OPTIONS", c.value}}, dir_});
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(c.out, result.out);
        // The note is expected when the variable was accepted, and holds its text as set, with
        // quotes and @file not yet resolved. A refused variable shows the box alone.
        std::string note = c.status == 0 ? "NOTE: Picked up JDK_JAVA_OPTIONS: " + c.value + "\n" : "";
        EXPECT_EQ(note + c.err, result.err);
    }
    // The note would appear on the error stream, so an empty stream shows that the variable was
    // passed over.
    ProcessResult empty = Launch({tool_, {"-cp", ProbeClasses(), "probe.Probe"}, {{"JDK_JAVA_OPTIONS", ""}}, dir_});
    EXPECT_EQ("", empty.err) << "an empty variable is no variable";
}

TEST_P(PosixJava9Sources, TheJarsManifestOpensPackagesToIt) {
    // Appended to the launcher beside a private runtime, and with -jar.
    std::string app = dir_ + "/app";
    MakeDir(app);
    // bin and jre stand side by side under app: the launcher in bin has no jpif row written for it
    // here and is to find the runtime next to its directory.
    MakeDir(app + "/bin");
    MakeJdkCopy(app + "/jre", jdk_);
    std::string embedded = app + "/bin/probe";
    WriteFile(embedded, ReadFile(BuiltLauncher()) + ReadFile(JavaFixture("probe-opens.jar")));
    chmod(embedded.c_str(), 0755);
    ProcessResult appended = Launch({embedded, {"z"}, {}, dir_});
    EXPECT_EQ(0, appended.status) << appended.err;
    EXPECT_EQ(ProbeOutput("yes", "null", "null", "z"), appended.out);

    ProcessResult withJar = Run({"-jar", JavaFixture("probe-opens.jar")});
    EXPECT_EQ(ProbeOutput("yes", "null", "null", ""), withJar.out);
    // The counterpart without the manifest entries: java.lang stays closed, so the "yes" above
    // comes from the manifest and not from -jar.
    ProcessResult plainJar = Run({"-jar", JavaFixture("probe.jar")});
    EXPECT_EQ(ProbeOutput(kClosed, "null", "null", ""), plainJar.out);

    // The options stand right after the jar's class path entry.
    ProcessResult traced = Run({"-jar", JavaFixture("probe-opens.jar"), "a"}, false, true);
    std::string jar = JavaFixture("probe-opens.jar");
    // Both class path entries are expected: the default "." first, then the jar, which wins
    // because the VM keeps the last value of a property. The block is searched for as a whole, so
    // the manifest's options must follow the jar directly.
    EXPECT_NE(std::string::npos,
              traced.out.find(Dump({"-Djava.class.path=.", "-Djava.class.path=" + jar,
                                    "--add-opens=java.base/java.lang=ALL-UNNAMED",
                                    "--add-opens=java.base/java.util=ALL-UNNAMED", "-Dsun.java.command=" + jar + " a"})))
        << traced.out;

    // Native access: runtimes of 22 and later only.
    bool from22 = std::stoi(ReadFile(jdk_ + "/release").substr(ReadFile(jdk_ + "/release").find("JAVA_VERSION=\"") + 14)) >= 22;
    ProcessResult native = Run({"-jar", JavaFixture("probe-native.jar")}, false, true);
    EXPECT_EQ(0, native.status);
    // Checked in both directions: the option must be there from 22 on, and must be absent before
    // that, where the VM does not know it.
    EXPECT_EQ(from22, native.out.find("= '--enable-native-access=ALL-UNNAMED'") != std::string::npos) << native.out;
    ProcessResult bad = Run({"-jar", JavaFixture("probe-native-bad.jar")});
    if (from22) {
        EXPECT_EQ(1, bad.status);
        EXPECT_EQ(Box("Error: the jar's manifest says Enable-Native-Access: hello; only ALL-UNNAMED is allowed"), bad.err);
    } else {
        // Before 22 the entry is not looked at, so even a value that is refused later does not
        // keep the jar from running.
        EXPECT_EQ(0, bad.status) << bad.err;
    }
}

// A manifest longer than the reader's 1 MiB: its options are not read, and
// one warning says so; the VM reads the manifest itself and runs the jar.
TEST_P(PosixJava9Sources, AManifestTooLongForTheReaderIsNamedOnce) {
    std::string jar = JavaFixture("probe-longmanifest.jar");
    ProcessResult result = Run({"-jar", jar});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(ProbeOutput(kClosed, "null", "null", ""), result.out);
    // The whole error stream is compared, so a second copy of the warning would fail the test as
    // well.
    EXPECT_EQ("Warning: the manifest of " + jar +
                  " is longer than 1 MiB: its Add-Opens, Add-Exports and Enable-Native-Access entries were not "
                  "read\n",
              result.err);
}

TEST_P(PosixJava9Sources, WithoutTheReleaseFileNoneOfThemCounts) {
    File("cp.txt", ProbeClasses() + "\n");
    ProcessResult file = Run({"-cp", ProbeClasses(), "@cp.txt"}, true);
    EXPECT_EQ(1, file.status);
    // The argument is taken as the class to run, and the dot of the file's name becomes a slash as
    // in any class name.
    EXPECT_NE(std::string::npos, file.err.find("NoClassDefFoundError: @cp/txt")) << file.err;
    ProcessResult env = Launch({old_, {"-cp", ProbeClasses(), "probe.Probe"}, {{"JDK_JAVA_OPTIONS", "-Dprobe.prop=x"}}, dir_});
    // "null" shows that the option in the variable was not used, and the empty error stream below
    // that no note was printed for it.
    EXPECT_EQ(ProbeOutput(kClosed, "null", "null", ""), env.out);
    EXPECT_EQ("", env.err);
    // The same jar gives "yes" with the release file; without it the manifest's entry is not
    // turned into an option.
    ProcessResult jar = Run({"-jar", JavaFixture("probe-opens.jar")}, true);
    EXPECT_EQ(ProbeOutput(kClosed, "null", "null", ""), jar.out);
}

// googletest ties parameters to the fixture's name, so the derived fixture needs its own list. The
// tests written for PosixJava9 are not run a second time through it.
INSTANTIATE_TEST_SUITE_P(Jdks, PosixJava9Sources,
                         testing::Values(ModernJdk{"jdk17", JdkHome}, ModernJdk{"temurin25", Temurin25Home}),
                         [](const testing::TestParamInfo<ModernJdk>& info) { return info.param.name; });
