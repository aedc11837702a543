// launcher.exe under Wine with the stub VM: what a runtime's release file
// of Java 9, 18 or 25 adds to a launch, as java does it. The application's
// thread and its stack (9+), the uncaught-exception handler (9+), the
// platform's encoding for the launcher's strings (18+), the main methods
// Java 25 launches (25+), class-path wildcards (6+); and the same launch
// with the 1.4-era layout (no release file), where nothing changes.
#include <gtest/gtest.h>

#include <stdint.h>

#include "wine_stub_layout.h"

namespace {

const std::string kRelease21 = "JAVA_VERSION=\"21.0.1\"\r\n";
const std::string kRelease25 = "JAVA_VERSION=\"25\"\r\nJAVA_RUNTIME_VERSION=\"25+36-LTS\"\r\n";
const std::string kFatal = "Fatal exception occurred.  Program will exit.";
const std::string kMissed = "throw java.lang.NoSuchMethodError: main";

// A launch of the layout of wine_stub_layout.h whose runtime home holds
// release (no release file when empty).
StubOutcome RunWithRelease(const std::string& tag, const StubLaunch& launch, const std::string& release) {
    return RunStubLaunch(tag, launch, [&](StubOutcome& o) {
        if (!release.empty()) WriteFile(o.home + "/release", release);
    });
}

// The stack a new thread of the launcher under test gets by its header:
// SizeOfStackReserve of its optional header, at offset 72 in PE32 and
// PE32+ alike (4 bytes, or 8 in PE32+).
uint64_t HeaderStackReserve() {
    std::string image = ReadFile(BuiltWinLauncher());
    size_t optional = Get32(image, 0x3c) + 24;
    uint16_t magic = (uint16_t)((unsigned char)image[optional] | (unsigned char)image[optional + 1] << 8);
    uint64_t reserve = Get32(image, optional + 72);
    if (magic == 0x20b) reserve |= (uint64_t)Get32(image, optional + 76) << 32;
    return reserve;
}

// The stub's line about the thread that created the VM.
std::string ThreadLine(const StubOutcome& outcome) {
    for (const std::string& line : outcome.log)
        if (line.compare(0, 13, "thread stack=") == 0) return line;
    return "<no thread line>";
}

std::string ThreadLine(uint64_t stack, bool loader) {
    return "thread stack=" + std::to_string(stack) + " loader=" + (loader ? "1" : "0");
}

// The stub's lines of one kind ("NewString", "main ", ...), in order.
std::vector<std::string> LinesStartingWith(const StubOutcome& outcome, const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : outcome.log)
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    return lines;
}

}  // namespace

// On Java 9 and later the VM is created on a thread of its own, whose stack
// is the last -Xss (or -ss) size, else the one the executable's header
// reserves; without a release file the first thread creates it as ever.
TEST(WineSameAsJava, TheApplicationsThreadHasTheStackXssAsks) {
    const uint64_t header = HeaderStackReserve();
    ASSERT_GT(header, 0u);
    struct Case {
        const char* name;
        std::string release;
        std::vector<std::string> options;
        uint64_t stack;  // 0: the one the first thread has
        bool loader;     // whether the thread that loaded the VM library creates the VM
        bool atLeast;    // the stack may be larger (the host's least reserve)
    } cases[] = {
        {"Java 17, no -Xss: the header's reserve", kRelease17, {}, header, false},
        {"Java 17, -Xss16m", kRelease17, {"-Xss16m"}, 16u << 20, false},
        {"Java 17, the last of -Xss4m -Xss1024k", kRelease17, {"-Xss4m", "-Xss1024k"}, 1u << 20, false},
        {"Java 17, -ss3m as the old spelling", kRelease17, {"-ss3m"}, 3u << 20, false},
        {"Java 17, -Xss0: the default", kRelease17, {"-Xss0"}, header, false},
        // Wine reserves at least 1 MiB for any thread.
        {"Java 17, a size the VM refuses still starts the thread", kRelease17, {"-Xss1k"}, 128u << 10, false, true},
        {"no release file, -Xss16m: the first thread", "", {"-Xss16m"}, 0, true},
    };
    uint64_t firstThread = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.args = c.options;
        launch.args.push_back("app.Main");
        launch.env = {{"STUBJVM_CLASSES", "app/Main"}, {"STUBJVM_LOG_THREAD", "1"}};
        StubOutcome outcome = RunWithRelease("samejava-thread", launch, c.release);
        EXPECT_EQ(0, outcome.result.status) << outcome.result.err;
        if (c.stack == 0) {
            // The first thread's stack is Wine's own choice; only that it is
            // not the size asked for counts.
            std::string line = ThreadLine(outcome);
            EXPECT_EQ(0u, line.find("thread stack=")) << line;
            EXPECT_NE(ThreadLine(16u << 20, true), line);
            EXPECT_EQ(std::string::npos, line.find(" loader=0")) << line;
            firstThread = std::stoull(line.substr(13));
            continue;
        }
        std::string line = ThreadLine(outcome);
        if (c.atLeast) {
            EXPECT_EQ(0u, line.find("thread stack=")) << line;
            EXPECT_GE(std::stoull(line.substr(13)), c.stack) << line;
            EXPECT_NE(std::string::npos, line.find(" loader=0")) << line;
        } else {
            EXPECT_EQ(ThreadLine(c.stack, c.loader), line);
        }
        EXPECT_EQ("main app/Main args=", StubMainLine(outcome.dir + "/stub.log"));
    }
    EXPECT_NE(16u << 20, firstThread);
}

// The launch log names the thread's stack and where its size came from.
TEST(WineSameAsJava, TheLaunchLogNamesTheThreadsStack) {
    const std::string logDir = NewWinTestDir("samejava-logfile");
    const uint64_t header = HeaderStackReserve();
    struct Case {
        std::vector<std::string> options;
        std::string line;
    } cases[] = {
        {{"-Xss8m"}, "the application's thread: a stack of 8388608 bytes, from -Xss8m"},
        {{}, "the application's thread: a stack of " + std::to_string(header) + " bytes, the default"},
        // A size below the least the launcher gives a thread is raised to it.
        {{"-Xss1k"}, "the application's thread: a stack of 131072 bytes, from -Xss1k"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string logPath = logDir + "/launch" + std::to_string(++number) + ".log";
        StubLaunch launch;
        launch.args = c.options;
        launch.args.push_back("app.Main");
        launch.env = {{"STUBJVM_CLASSES", "app/Main"}, {"JPIF_LAUNCHER_LOG", WinePath(logPath)}};
        StubOutcome outcome = RunWithRelease("samejava-log", launch, kRelease17);
        EXPECT_EQ(0, outcome.result.status) << outcome.result.err;
        std::string log = ReadFile(logPath);
        size_t at = log.find("ms " + c.line + "\n");
        EXPECT_NE(std::string::npos, at) << log;
        EXPECT_LT(at, log.find("creating the VM with"));
    }
}

// An exception that leaves main goes to the thread's uncaught-exception
// handler on Java 9 and later (the JDK's default one writes what
// ExceptionDescribe writes); what the handler throws is described; without
// a release file ExceptionDescribe runs as ever. The fatal box, the
// destruction and status 1 follow in each.
TEST(WineSameAsJava, AnExceptionLeavingMainGoesToTheUncaughtExceptionHandler) {
    struct Case {
        const char* name;
        std::string release;
        std::string fail;  // STUBJVM_FAIL
        std::vector<std::string> calls;  // the stub's calls after main's
        std::string err;
    } cases[] = {
        {"Java 17", kRelease17, "",
         {"throw java.lang.RuntimeException: boom", "ExceptionClear", "FindClass java/lang/Thread",
          "GetStaticMethodID java/lang/Thread currentThread ()Ljava/lang/Thread;", "currentThread",
          "GetMethodID java/lang/Thread getUncaughtExceptionHandler ()Ljava/lang/Thread$UncaughtExceptionHandler;",
          "getUncaughtExceptionHandler", "GetObjectClass java/lang/ThreadGroup",
          "GetMethodID java/lang/ThreadGroup uncaughtException (Ljava/lang/Thread;Ljava/lang/Throwable;)V",
          "uncaughtException java.lang.RuntimeException: boom", "DestroyJavaVM"},
         "Exception in thread \"main\" java.lang.RuntimeException: boom\n"},
        {"Java 17, the handler throws", kRelease17, "handler",
         {"throw java.lang.RuntimeException: boom", "ExceptionClear", "FindClass java/lang/Thread",
          "GetStaticMethodID java/lang/Thread currentThread ()Ljava/lang/Thread;", "currentThread",
          "GetMethodID java/lang/Thread getUncaughtExceptionHandler ()Ljava/lang/Thread$UncaughtExceptionHandler;",
          "getUncaughtExceptionHandler", "GetObjectClass java/lang/ThreadGroup",
          "GetMethodID java/lang/ThreadGroup uncaughtException (Ljava/lang/Thread;Ljava/lang/Throwable;)V",
          "uncaughtException java.lang.RuntimeException: boom", "throw java.lang.IllegalStateException: handler",
          "ExceptionDescribe java.lang.IllegalStateException: handler", "DestroyJavaVM"},
         "Exception in thread \"main\" java.lang.IllegalStateException: handler\n"},
        {"no release file", "", "",
         {"throw java.lang.RuntimeException: boom", "ExceptionDescribe java.lang.RuntimeException: boom",
          "DestroyJavaVM"},
         "Exception in thread \"main\" java.lang.RuntimeException: boom\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.args = {"app.Main"};
        launch.env = {{"STUBJVM_CLASSES", "app/Main:throws"}};
        if (!c.fail.empty()) launch.env.push_back({"STUBJVM_FAIL", c.fail});
        StubOutcome outcome = RunWithRelease("samejava-handler", launch, c.release);
        EXPECT_EQ(1, outcome.result.status);
        EXPECT_EQ(c.err + "stubjvm: DestroyJavaVM\n", outcome.result.err);
        EXPECT_TRUE(HasOnlyBox(outcome.result, kFatal));
        std::vector<std::string> after = StubLogAfterCreate(outcome);
        size_t main = 0;
        while (main < after.size() && after[main].compare(0, 5, "main ") != 0) main++;
        ASSERT_LT(main, after.size());
        EXPECT_EQ(c.calls, std::vector<std::string>(after.begin() + main + 1, after.end()));
    }
}

// On Windows with Java 18 and later the launcher's strings (arguments, the
// class name) are made with the charset sun.jnu.encoding names, as java
// makes them; String(byte[]) stays where the property is missing or names
// a charset the runtime does not know, on Java 17 and without a release
// file. The argument is typed in code page 1252, Wine's here.
TEST(WineSameAsJava, StringsAreDecodedWithTheCharsetTheVmReports) {
    const std::string typed = "Gr\xc3\xbc\xc3\x9f" "e";  // "Grüße" as the Unix side writes it
    const std::string cp1252 = "Gr\xfc\xdf" "e";          // the bytes the launcher gets
    struct Case {
        const char* name;
        std::string release;
        const char* encoding;  // STUBJVM_JNU_ENCODING; NULL: unset (the stub names Cp<code page>)
        std::vector<std::string> strings;
        std::string mainLine;
    } cases[] = {
        {"Java 21: the code page's charset", kRelease21, nullptr,
         {"NewString charset=Cp1252 app.Main", "NewString charset=Cp1252 " + cp1252},
         "main app/Main args=[" + typed + "]"},
        {"Java 21, sun.jnu.encoding names windows-1252", kRelease21, "windows-1252",
         {"NewString charset=windows-1252 app.Main", "NewString charset=windows-1252 " + cp1252},
         "main app/Main args=[" + typed + "]"},
        {"Java 21, no sun.jnu.encoding", kRelease21, "-", {"NewString app.Main", "NewString " + cp1252},
         "main app/Main args=[" + cp1252 + "]"},
        {"Java 21, a charset the runtime does not know", kRelease21, "x-nosuch",
         {"NewString app.Main", "NewString " + cp1252}, "main app/Main args=[" + cp1252 + "]"},
        {"Java 21, a name the runtime refuses", kRelease21, "no such",
         {"NewString app.Main", "NewString " + cp1252}, "main app/Main args=[" + cp1252 + "]"},
        {"Java 17", kRelease17, nullptr, {"NewString app.Main", "NewString " + cp1252},
         "main app/Main args=[" + cp1252 + "]"},
        {"no release file", "", nullptr, {"NewString app.Main", "NewString " + cp1252},
         "main app/Main args=[" + cp1252 + "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.args = {"app.Main", typed};
        launch.env = {{"STUBJVM_CLASSES", "app/Main"}};
        if (c.encoding != nullptr) launch.env.push_back({"STUBJVM_JNU_ENCODING", c.encoding});
        StubOutcome outcome = RunWithRelease("samejava-encoding", launch, c.release);
        EXPECT_EQ(0, outcome.result.status) << outcome.result.err;
        EXPECT_EQ(c.strings, LinesStartingWith(outcome, "NewString "));
        EXPECT_EQ(c.mainLine, StubMainLine(outcome.dir + "/stub.log"));
        EXPECT_FALSE(StubLogHas(outcome, "warning: NewObject called with exception pending"));
        bool asked = c.release == kRelease21;
        EXPECT_EQ(asked, StubLogHas(outcome, "getProperty sun.jnu.encoding"));
    }
}

// On Java 25 and later a class without public static main(String[]) runs
// the main Java 25 launches: an instance one on an object of the class, one
// without parameters, one of package access; where none qualifies the
// failure stays the one of a class without main. Java 17 keeps that
// failure.
TEST(WineSameAsJava, Java25RunsTheMainMethodsItLaunches) {
    struct Case {
        const char* name;
        std::string release;
        std::string flags;
        int status;
        std::vector<std::string> calls;  // the stub's lines from "main"/"new"/"throw", in order
        std::string box;                 // empty: none
    } cases[] = {
        // Each lookup that misses leaves a NoSuchMethodError, which the
        // next candidate clears.
        {"instance main(String[])", kRelease25, "instance", 0, {kMissed, "new app/Main", "main app/Main args=[a]"}, ""},
        {"instance main()", kRelease25, "instance,noargs", 0,
         {kMissed, kMissed, kMissed, "new app/Main", "main app/Main args=<none>"}, ""},
        {"static main()", kRelease25, "noargs", 0, {kMissed, kMissed, "main app/Main args=<none>"}, ""},
        {"static main(String[]) of package access", kRelease25, "package", 0, {"main app/Main args=[a]"}, ""},
        {"instance main of package access", kRelease25, "instance,package", 0,
         {kMissed, "new app/Main", "main app/Main args=[a]"}, ""},
        {"instance main whose class has a private constructor", kRelease25, "instance,privatector", 1, {kMissed},
         kFatal},
        {"instance main whose constructor throws", kRelease25, "instance,ctorthrows", 1,
         {kMissed, "new app/Main", "throw java.lang.IllegalStateException: constructor"}, kFatal},
        {"a private static main(String[]) only", kRelease25, "private", 1, {kMissed, kMissed, kMissed},
         "Main method not public."},
        {"Java 17, instance main", kRelease17, "instance", 1, {kMissed}, kFatal},
        {"Java 17, static main(String[]) of package access", kRelease17, "package", 1, {}, "Main method not public."},
        {"Java 17, static main()", kRelease17, "noargs", 1, {kMissed}, kFatal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.args = {"app.Main", "a"};
        launch.env = {{"STUBJVM_CLASSES", "app/Main:" + c.flags}};
        StubOutcome outcome = RunWithRelease("samejava-main", launch, c.release);
        EXPECT_EQ(c.status, outcome.result.status) << outcome.result.err;
        std::vector<std::string> calls;
        for (const std::string& line : outcome.log)
            if (line.compare(0, 5, "main ") == 0 || line.compare(0, 4, "new ") == 0 ||
                line.compare(0, 6, "throw ") == 0)
                calls.push_back(line);
        EXPECT_EQ(c.calls, calls);
        if (c.box.empty()) {
            EXPECT_TRUE(outcome.result.boxes.empty());
        } else {
            EXPECT_TRUE(HasOnlyBox(outcome.result, c.box));
        }
        for (const std::string& line : outcome.log) EXPECT_NE(0u, line.find("warning")) << line;
        // A failure without a qualifying main describes the first miss.
        if (c.box == kFatal && c.calls.size() == 1) {
            EXPECT_TRUE(StubLogHas(outcome, "ExceptionDescribe java.lang.NoSuchMethodError: main"));
        }
    }
}

// Class-path wildcards on Java 6 and later: the jars of the directory in
// byte order, .jar and .JAR, hidden ones and directories so named; a
// directory that does not exist leaves the element as written, and so
// does a runtime without a release file.
TEST(WineSameAsJava, ClassPathWildcardsBecomeTheJarsOfTheirDirectory) {
    for (bool withRelease : {true, false}) {
        SCOPED_TRACE(withRelease ? "Java 17" : "no release file");
        StubLaunch launch;
        // Relative to the current directory, the test directory.
        launch.args = {"-cp", "lib\\*;nosuch\\*;lib/*;x", "app.Main"};
        launch.env = {{"STUBJVM_CLASSES", "app/Main"}};
        StubOutcome outcome = RunStubLaunch("samejava-wildcard", launch, [&](StubOutcome& o) {
            if (withRelease) WriteFile(o.home + "/release", kRelease17);
            MakeDirs(o.dir + "/lib/sub.jar");
            MakeDirs(o.dir + "/lib/nested");
            for (const char* name : {"b.jar", "A.JAR", ".h.jar", "c.zip", "d.Jar", "nested/n.jar"})
                WriteFile(o.dir + "/lib/" + name, "");
        });
        EXPECT_EQ(0, outcome.result.status) << outcome.result.err;
        std::string jars = "lib\\.h.jar;lib\\A.JAR;lib\\b.jar;lib\\sub.jar";
        std::string slashed = "lib/.h.jar;lib/A.JAR;lib/b.jar;lib/sub.jar";
        std::string expected = withRelease ? jars + ";nosuch\\*;" + slashed + ";x" : "lib\\*;nosuch\\*;lib/*;x";
        EXPECT_EQ((std::vector<std::string>{"-Djava.class.path=.", "-Djava.class.path=" + expected,
                                            "-Dsun.java.command=app.Main"}),
                  StubOptions(outcome));
    }
}
