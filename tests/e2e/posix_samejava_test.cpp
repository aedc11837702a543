// Whole launches with the machine's JDK 17 and Temurin 25, each case run
// through the launcher and with the runtime's own java, same options, same
// directory: class-path wildcards, the depth main's stack allows under
// -Xss, the main methods Java 25 launches, an uncaught-exception handler,
// a module run's properties. Where java's own texts differ on purpose (the
// launcher's box, its messages for a missing main), the test says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "posix_expect.h"
#include "posix_rig.h"

using namespace expect;

namespace {

struct ModernJdk {
    const char* name;
    std::string (*home)();
};

const std::string kFatal = "Fatal exception occurred.  Program will exit.";

class PosixSameAsJava : public testing::TestWithParam<ModernJdk> {
 protected:
    void SetUp() override {
        jdk_ = GetParam().home();
        if (jdk_.empty()) GTEST_SKIP() << GetParam().name << " is not installed on this machine";
        dir_ = Real(NewTestDir("samejava"));
        tool_ = InstallLauncher(dir_);
        WriteJpif(dir_ + "/tool.jpif", {jdk_});
    }

    // The runtime's own java with the environment the launcher gets.
    ProcessResult Java(const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env = {},
                       const std::string& cwd = "") {
        ProcessSpec java;
        java.argv = {jdk_ + "/bin/java"};
        java.argv.insert(java.argv.end(), args.begin(), args.end());
        java.clearEnv = true;
        const char* path = getenv("PATH");
        java.setEnv = {{"PATH", path != nullptr ? path : "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}};
        java.setEnv.insert(java.setEnv.end(), env.begin(), env.end());
        java.cwd = cwd.empty() ? dir_ : cwd;
        return RunProcess(java);
    }

    ProcessResult Tool(const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env = {},
                       const std::string& cwd = "") {
        return Launch({tool_, args, env, cwd.empty() ? dir_ : cwd});
    }

    bool Is25() const { return std::stoi(ReleaseValue(jdk_, "JAVA_VERSION")) >= 25; }

    std::string jdk_, dir_, tool_;
};

// The launcher of a copy of the JDK without its release file: the 1.4-era
// rules.
std::string OldRuntimeLauncher(const std::string& dir, const std::string& jdk) {
    std::string old = dir + "/old";
    MakeDir(old);
    std::string tool = InstallLauncher(old);
    MakeJdkCopy(old + "/jdk", jdk);
    unlink((old + "/jdk/release").c_str());
    WriteJpif(old + "/tool.jpif", {old + "/jdk"});
    return tool;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// The value of the line "<name>=..." of a program's output.
std::string OutputValue(const std::string& out, const std::string& name) {
    for (const std::string& line : Split(out, '\n'))
        if (line.compare(0, name.size() + 1, name + "=") == 0) return line.substr(name.size() + 1);
    return "<no " + name + " line>";
}

// The output without its "<name>=..." line.
std::string WithoutLine(const std::string& out, const std::string& name) {
    std::string rest;
    for (const std::string& line : Split(out, '\n'))
        if (line.compare(0, name.size() + 1, name + "=") != 0 && !line.empty()) rest += line + "\n";
    return rest;
}

std::vector<std::string> Sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

std::string SamejavaClasses() { return JavaFixture("samejava"); }

}  // namespace

// Each source of a class path, a wildcard in it: java lists the directory
// in the file system's order, the launcher in byte order of the names, so
// the class paths are compared as lists of the same entries; where the
// launcher's own order is known it is compared too.
TEST_P(PosixSameAsJava, ClassPathWildcardsGiveTheJarsJavaGives) {
    MakeDir(dir_ + "/lib");
    MakeDir(dir_ + "/lib/sub.jar");
    MakeDir(dir_ + "/lib/nested");
    MakeDir(dir_ + "/empty");
    for (const char* name : {"a.jar", "B.JAR", ".hidden.jar", "c.zip", "d.Jar", "nested/n.jar"})
        CopyFile(JavaFixture("app.jar"), dir_ + "/lib/" + name, 0644);
    WriteFile(dir_ + "/cp.txt", "-cp lib/*\n");
    std::string rowTool = InstallLauncher(dir_, "row");
    WriteJpif(dir_ + "/row.jpif", {jdk_, "-cp", dir_ + "/lib/*"});
    const std::string libJars = "lib/.hidden.jar:lib/B.JAR:lib/a.jar:lib/sub.jar";
    struct Case {
        const char* name;
        std::vector<std::string> args;  // java's; the launcher's too unless launcherArgs
        std::vector<std::pair<std::string, std::string>> env;
        std::string exact;  // the launcher's class path, when given
        std::string tool;   // the launcher, when not the plain copy
        std::vector<std::string> launcherArgs;
        std::string cwd;
    } cases[] = {
        {"-cp", {"-cp", "lib/*", "app.Main"}, {}, libJars},
        {"-classpath after another element", {"-classpath", ".:lib/*", "app.Main"}, {}, ".:" + libJars},
        {"--class-path", {"--class-path", "lib/*", "app.Main"}, {}, libJars},
        {"--class-path= with a missing directory", {"--class-path=missing/*:lib/*", "app.Main"}, {},
         "missing/*:" + libJars},
        {"an argument file", {"@cp.txt", "app.Main"}, {}, libJars},
        {"CLASSPATH", {"app.Main"}, {{"CLASSPATH", "lib/*"}}, libJars},
        {"JDK_JAVA_OPTIONS", {"app.Main"}, {{"JDK_JAVA_OPTIONS", "-cp lib/*"}}, libJars},
        {"a jpif row", {"-cp", dir_ + "/lib/*", "app.Main"}, {}, "", rowTool, {"app.Main"}},
        {"a directory without jars, and no wildcards", {"-cp", "empty/*:lib/*.jar:lib/a*:lib/a.jar", "app.Main"}, {},
         "empty/*:lib/*.jar:lib/a*:lib/a.jar"},
        {"* alone: the current directory", {"-cp", "*", "app.Main"}, {}, ".hidden.jar:B.JAR:a.jar:sub.jar", "", {},
         dir_ + "/lib"},
        {"a doubled separator stays in the entries", {"-cp", "lib//*", "app.Main"}, {},
         "lib//.hidden.jar:lib//B.JAR:lib//a.jar:lib//sub.jar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult java = Java(c.args, c.env, c.cwd);
        ProcessResult tool = c.tool.empty() ? Tool(c.args, c.env, c.cwd)
                                            : Launch({c.tool, c.launcherArgs, c.env, c.cwd.empty() ? dir_ : c.cwd});
        ASSERT_EQ(0, java.status) << java.err;
        EXPECT_EQ(0, tool.status) << tool.err;
        EXPECT_EQ(java.err, tool.err);
        std::string javaPath = OutputValue(java.out, "java.class.path");
        std::string toolPath = OutputValue(tool.out, "java.class.path");
        EXPECT_EQ(Sorted(Split(javaPath, ':')), Sorted(Split(toolPath, ':'))) << javaPath << " / " << toolPath;
        if (!c.exact.empty()) {
            EXPECT_EQ(c.exact, toolPath);
        }
        EXPECT_EQ(WithoutLine(java.out, "java.class.path"), WithoutLine(tool.out, "java.class.path"));
    }
}

// Without a release file the class path reaches the VM as written.
TEST_P(PosixSameAsJava, WithoutTheReleaseFileAWildcardStaysAsWritten) {
    MakeDir(dir_ + "/lib");
    CopyFile(JavaFixture("app.jar"), dir_ + "/lib/a.jar", 0644);
    std::string old = OldRuntimeLauncher(dir_, jdk_);
    ProcessResult result = Launch({old, {"-cp", "lib/*", "app.Main"}, {}, dir_, "", true});
    EXPECT_EQ(1, result.status);
    EXPECT_NE(std::string::npos, result.out.find("    option[ 1] = '-Djava.class.path=lib/*'\n")) << result.out;
    EXPECT_EQ(Box("Could not find the main class. Program will exit."), LastLine(result.err));
}

// main runs on a thread of its own whose stack -Xss sizes, as with java:
// the recursion depth it reaches is java's (within 5%), with -Xss and
// without it. Interpreted only (-Xint), so that the depth does not depend
// on what the compiler made of the frames.
TEST_P(PosixSameAsJava, MainsStackReachesTheDepthJavaReaches) {
    for (const std::vector<std::string>& stack :
         std::vector<std::vector<std::string>>{{}, {"-Xss16m"}, {"-Xss64m"}}) {
        std::vector<std::string> args = {"-Xint"};
        args.insert(args.end(), stack.begin(), stack.end());
        args.insert(args.end(), {"-cp", SamejavaClasses(), "samejava.Deep"});
        SCOPED_TRACE(stack.empty() ? "no -Xss" : stack[0]);
        ProcessResult java = Java(args);
        ProcessResult tool = Tool(args);
        ASSERT_EQ(0, java.status) << java.err;
        ASSERT_EQ(0, tool.status) << tool.err;
        long javaDepth = std::stol(OutputValue(java.out, "depth"));
        long toolDepth = std::stol(OutputValue(tool.out, "depth"));
        EXPECT_LE(std::labs(toolDepth - javaDepth), javaDepth / 20) << "java " << javaDepth << ", launcher " << toolDepth;
        std::printf("[ depth    ] %s %s: java %ld, launcher %ld\n", GetParam().name,
                    stack.empty() ? "no -Xss" : stack[0].c_str(), javaDepth, toolDepth);
    }
}

// The launch log names the thread's stack; a size the VM refuses still
// gives a thread on which the VM says what it refuses, as java's does.
TEST_P(PosixSameAsJava, TheThreadsStackIsLoggedAndARefusedSizeIsTheVmsToRefuse) {
    std::string log = dir_ + "/launch.log";
    ProcessResult logged =
        Tool({"-Xss16m", "-cp", Classes(), "app.Main"}, {{"JPIF_LAUNCHER_LOG", log}});
    EXPECT_EQ(0, logged.status) << logged.err;
    ProcessResult plain = Tool({"-cp", Classes(), "app.Main"}, {{"JPIF_LAUNCHER_LOG", log}});
    EXPECT_EQ(0, plain.status) << plain.err;
    std::string text = ReadFile(log);
    EXPECT_NE(std::string::npos, text.find("ms the application's thread: a stack of 16777216 bytes, from -Xss16m\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("ms the application's thread: a stack of 1048576 bytes, the default\n"))
        << text;
    for (const char* size : {"-Xss1k", "-Xss3g", "-Xss1x"}) {
        SCOPED_TRACE(size);
        ProcessResult java = Java({size, "-cp", Classes(), "app.Main"});
        ProcessResult tool = Tool({size, "-cp", Classes(), "app.Main"});
        EXPECT_EQ(1, tool.status);
        // The VM's words are the same; java's closing lines are its own.
        size_t javasOwn = java.err.find("Error: Could not create the Java Virtual Machine.\n");
        ASSERT_NE(std::string::npos, javasOwn) << java.err;
        EXPECT_EQ(java.out, tool.out);
        EXPECT_EQ(java.err.substr(0, javasOwn) + Box("Could not create the Java virtual machine."), tool.err);
        EXPECT_NE("", java.out + java.err.substr(0, javasOwn));
    }
}

// A thread the system cannot give (a stack larger than the address space
// left) ends the launch with its box, before any VM exists.
TEST_P(PosixSameAsJava, AThreadThatCannotStartEndsTheLaunchWithItsBox) {
    if (LAUNCHER_SANITIZED) GTEST_SKIP() << "the sanitizers' shadow memory needs an address space without a limit";
    LaunchSpec spec = {tool_, {"-Xss1g", "-cp", Classes(), "app.Main"}, {}, dir_};
    spec.addressSpaceLimit = 512ul << 20;
    ProcessResult result = Launch(spec);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(Box("Error: could not start the application's thread: Resource temporarily unavailable"), result.err);
}

// The main methods Java 25 launches, each against java 25: the same output
// and status. On Java 17 the launcher keeps its failure for a class
// without public static main(String[]) (java 17's own text differs).
TEST_P(PosixSameAsJava, MainMethodsOfJava25RunAsWithJava) {
    const std::string noSuchMain = "Exception in thread \"main\" java.lang.NoSuchMethodError: static "
                                   "Lsamejava/<C>;.main([Ljava/lang/String;)V\n" +
                                   Box(kFatal);
    const std::string notPublic = Box("Main method not public.");
    struct Case {
        const char* className;
        std::string java17Err;  // the launcher's on Java 17
    } cases[] = {
        {"InstanceMain", noSuchMain}, {"StaticNoArgs", noSuchMain}, {"PackageMain", notPublic},
        {"InheritedMain", noSuchMain}, {"PrivateMain", notPublic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        std::vector<std::string> args = {"-cp", SamejavaClasses(), std::string("samejava.") + c.className, "a", "b"};
        ProcessResult java = Java(args);
        ProcessResult tool = Tool(args);
        if (Is25()) {
            EXPECT_EQ(0, java.status) << java.err;
            EXPECT_EQ(java.status, tool.status) << tool.err;
            EXPECT_EQ(java.out, tool.out);
            EXPECT_EQ(java.err, tool.err);
            EXPECT_NE("", tool.out);
        } else {
            EXPECT_EQ(1, java.status);
            EXPECT_EQ(1, tool.status);
            EXPECT_EQ("", tool.out);
            EXPECT_EQ(FillMarks(c.java17Err, {{"<C>", c.className}}), tool.err);
        }
    }
}

// Where Java 25 finds a main but cannot launch it, both end with status 1;
// the launcher with the failure of a class without main, or, when making
// the object throws, like a main that throws.
TEST_P(PosixSameAsJava, AMainJava25CannotLaunchFailsAsAMissingOrThrowingMain) {
    if (!Is25()) GTEST_SKIP() << "the main methods of Java 25";
    struct Case {
        const char* className;
        std::string firstLine;
    } cases[] = {
        {"PrivateConstructor",
         "Exception in thread \"main\" java.lang.NoSuchMethodError: static "
         "Lsamejava/PrivateConstructor;.main([Ljava/lang/String;)V"},
        {"AbstractMain", "Exception in thread \"main\" java.lang.InstantiationException: samejava.AbstractMain"},
        {"ThrowingConstructor",
         "Exception in thread \"main\" java.lang.IllegalStateException: thrown by the constructor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        std::vector<std::string> args = {"-cp", SamejavaClasses(), std::string("samejava.") + c.className};
        ProcessResult java = Java(args);
        ProcessResult tool = Tool(args);
        EXPECT_EQ(1, java.status);
        EXPECT_EQ(1, tool.status);
        EXPECT_EQ(java.out, tool.out);
        EXPECT_EQ(c.firstLine, FirstLine(tool.err));
        EXPECT_EQ(Box(kFatal), LastLine(tool.err));
    }
    // A constructor that throws: java's report of it is the launcher's.
    std::vector<std::string> args = {"-cp", SamejavaClasses(), "samejava.ThrowingConstructor"};
    EXPECT_EQ(Java(args).err + Box(kFatal), Tool(args).err);
}

// An exception that leaves main goes to the uncaught-exception handler
// the application installed, as with java: its output only, then the
// launcher's box, status 1. Without a handler the JDK's default one writes
// what the launcher always wrote. Without a release file the handler is
// not called.
TEST_P(PosixSameAsJava, TheUncaughtExceptionHandlerSeesWhatLeavesMain) {
    for (const char* className : {"samejava.Handler", "app.Thrower"}) {
        SCOPED_TRACE(className);
        std::vector<std::string> args = {"-cp", SamejavaClasses() + ":" + Classes(), className};
        ProcessResult java = Java(args);
        ProcessResult tool = Tool(args);
        EXPECT_EQ(1, java.status);
        EXPECT_EQ(1, tool.status);
        EXPECT_EQ(java.out, tool.out);
        EXPECT_EQ(java.err + Box(kFatal), tool.err);
    }
    EXPECT_EQ("handler: main: java.lang.UnsupportedOperationException: thrown by main\n",
              Java({"-cp", SamejavaClasses(), "samejava.Handler"}).err);

    // A handler that throws: its exception is described.
    ProcessResult throwing = Tool({"-cp", SamejavaClasses(), "samejava.Handler", "throw"});
    EXPECT_EQ(1, throwing.status);
    EXPECT_EQ(0u, throwing.err.find("handler: main: java.lang.UnsupportedOperationException: thrown by main\n"
                                    "Exception in thread \"main\" java.lang.IllegalStateException: thrown by the "
                                    "handler\n"))
        << throwing.err;
    EXPECT_EQ(Box(kFatal), LastLine(throwing.err));

    std::string old = OldRuntimeLauncher(dir_, jdk_);
    ProcessResult described = Launch({old, {"-cp", SamejavaClasses(), "samejava.Handler"}, {}, dir_});
    EXPECT_EQ(1, described.status);
    EXPECT_EQ("Exception in thread \"main\" java.lang.UnsupportedOperationException: thrown by main",
              FirstLine(described.err));
    EXPECT_EQ(std::string::npos, described.err.find("handler:")) << described.err;
}

// A module run's java.class.path and jdk.module.main.class, as java gives
// them: an empty class path unless one is given (-cp, CLASSPATH), and the
// class named after the module.
TEST_P(PosixSameAsJava, AModuleRunHasTheClassPathAndMainClassJavaGives) {
    const std::string mods = JavaFixture("facts-mods");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        std::string classPath;
    } cases[] = {
        {"-p, -m with the class", {"-p", mods, "-m", "facts/facts.Main"}, {}, ""},
        {"--module-path=, --module=", {"--module-path=" + mods, "--module=facts/facts.Main"}, {}, ""},
        {"--module", {"--module-path", mods, "--module", "facts/facts.Main"}, {}, ""},
        {"-cp before -m", {"-cp", "extra", "-p", mods, "-m", "facts/facts.Main"}, {}, "extra"},
        {"CLASSPATH", {"-p", mods, "-m", "facts/facts.Main"}, {{"CLASSPATH", "fromenv"}}, "fromenv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult java = Java(c.args, c.env);
        ProcessResult tool = Tool(c.args, c.env);
        ASSERT_EQ(0, java.status) << java.err;
        EXPECT_EQ(0, tool.status) << tool.err;
        EXPECT_EQ(java.out, tool.out);
        EXPECT_EQ(c.classPath, OutputValue(tool.out, "java.class.path"));
        EXPECT_EQ("facts.Main", OutputValue(tool.out, "jdk.module.main.class"));
    }
    // Without the class the descriptor's: the same empty class path.
    std::vector<std::string> recorded = {"-p", mods, "-m", "facts"};
    std::string toolPath = OutputValue(Tool(recorded).out, "java.class.path");
    EXPECT_EQ("", toolPath);
    EXPECT_EQ(OutputValue(Java(recorded).out, "java.class.path"), toolPath);
}

INSTANTIATE_TEST_SUITE_P(Jdks, PosixSameAsJava,
                         testing::Values(ModernJdk{"jdk17", JdkHome}, ModernJdk{"temurin25", Temurin25Home}),
                         [](const testing::TestParamInfo<ModernJdk>& info) { return info.param.name; });
