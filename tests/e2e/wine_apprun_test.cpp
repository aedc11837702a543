// launcher.exe under Wine with the stub VM's class world: finding the main
// class of a class or jar run, running main with the application's
// arguments, the version report, the usage when nothing is named, every
// failure's message box, and the shutdown order (exception described, VM
// destroyed, then the box).
#include <gtest/gtest.h>

#include "wine_stub_layout.h"

namespace {

// The double space is part of the expected text. The message appears in the boxes of the first
// test and again as the console line of the merged-stream test, so a change here moves both.
const std::string kFatal = "Fatal exception occurred.  Program will exit.";
// This is what the stub writes to stderr, which places destruction among the other stderr events.
// The stub's log records the same step as plain "DestroyJavaVM", so the two spellings are not
// interchangeable.
const std::string kDestroyed = "stubjvm: DestroyJavaVM";
const std::string kVersion = "stub VM version 1.4\n";  // the stub writes it, LF only

// Gives the line without its ending; ErrOf or the merged-stream cases add the LF.
// Described("java.lang.RuntimeException: boom") yields: Exception in thread "main"
// java.lang.RuntimeException: boom.
std::string Described(const std::string& exception) {
    return "Exception in thread \"main\" " + exception;
}

// One launcher run and what must be seen of it. The rows fill the fields by position, so a field
// added in the middle shifts the values of the rows below.
struct RunCase {
    const char* name;
    std::vector<std::string> args;
    // An empty string here leaves the variable out of the run's environment. That differs from
    // "app.jar=", which sets STUBJVM_JARS and names a jar with nothing after the equals sign.
    std::string classes, jars, fail;  // STUBJVM_CLASSES, STUBJVM_JARS, STUBJVM_FAIL
    int status;
    std::string out;                  // exact
    // The place of the box among the stderr lines is part of the expectation: {kDestroyed,
    // "BOX:..."} demands that the VM is gone before the box comes up. An empty string stands for
    // an empty line.
    std::vector<std::string> events;  // stderr lines and "BOX:" markers, in order
    // Leaving this empty is itself a check: the test then requires that the log has no line
    // starting with "main ".
    std::string mainLine;             // the stub's "main ..." line; empty: main not called
    // These are looked up one by one, so their order and any other log lines between them do not
    // matter; the call sequence test is the strict one.
    std::vector<std::string> logged;  // further lines the stub must have logged
};

// stderr as the events give it: the stub's lines end in LF; the launcher's
// one stderr line in these runs, the empty line after -showversion, in CR LF.
std::string ErrOf(const std::vector<std::string>& events) {
    std::string err;
    for (const std::string& event : events) {
        // Boxes are not stderr text. compare limits its length to the string's own, so an empty or
        // short event simply compares unequal and goes on to the next line.
        if (event.compare(0, 4, "BOX:") == 0) continue;
        // For {"", kDestroyed} the result is "\r\nstubjvm: DestroyJavaVM\n": the launcher's empty
        // line in CR LF, then the stub's line in LF.
        err += event.empty() ? "\r\n" : event + "\n";
    }
    return err;
}

StubOutcome RunApp(const std::string& tag, const std::vector<std::string>& args,
                   const std::string& classes, const std::string& jars, const std::string& fail,
                   bool trace = false) {
    StubLaunch launch;
    launch.args = args;
    launch.trace = trace;
    // Only variables with a value are added, so a row that leaves one empty runs without it
    // instead of with an empty setting.
    if (!classes.empty()) launch.env.push_back({"STUBJVM_CLASSES", classes});
    if (!jars.empty()) launch.env.push_back({"STUBJVM_JARS", jars});
    if (!fail.empty()) launch.env.push_back({"STUBJVM_FAIL", fail});
    return RunStubLaunch(tag, launch);
}

// Finds a line by its start, for lines whose rest varies or that must be absent whatever follows.
// An empty prefix would match the first line of a log that has one.
bool LogHasPrefix(const StubOutcome& outcome, const std::string& prefix) {
    for (const std::string& line : outcome.log)
        if (line.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// Rows with a box expect status 1. Status 1 without a box is the outcome when there is nothing to
// run: the usage goes to stdout and the VM is still destroyed.
TEST(WineAppRun, EveryOutcomeOfTheRunHasItsStatusMessageAndShutdownOrder) {
    // The launcher's usage is expected with CR LF, while kVersion stays in LF because the stub
    // writes it. The row for -showversion with nothing to run joins both in one exact stdout.
    const std::string usage = Crlf(StubUsageText("tool.exe"));
    const std::string manifestBox = "BOX:Failed to load Main-Class manifest attribute from\napp.jar";
    // Similar rows differ on purpose. The missing main class has two spaces before "Program" in a
    // jar run and one in a class run. With the same "newstring" failure, the jar path row expects
    // a described exception and the fatal box, the class name row only a box naming the class.
    // With both -showversion and -version the version comes once and no empty line follows it.
    const std::vector<RunCase> cases = {
        // Class and jar runs that reach main.
        {"class named with dots", {"app.Main", "a", "b c"}, "app/Main", "", "", 0, "",
         {kDestroyed}, "main app/Main args=[a][b c]", {"FindClass app/Main", "DetachCurrentThread"}},
        {"class named with slashes, no arguments", {"app/Main"}, "app/Main", "", "", 0, "",
         {kDestroyed}, "main app/Main args=", {"FindClass app/Main"}},
        {"jar with Main-Class", {"-jar", "app.jar", "x"}, "app/Main", "app.jar=app.Main", "", 0, "",
         {kDestroyed}, "main app/Main args=[x]", {"JarFile app.jar", "getValue Main-Class"}},
        // Jar failures.
        {"jar without Main-Class", {"-jar", "app.jar"}, "app/Main", "app.jar=", "", 1, "",
         {kDestroyed, manifestBox}, "", {"getValue Main-Class"}},
        {"jar without manifest", {"-jar", "app.jar"}, "app/Main", "app.jar=!nomanifest", "", 1, "",
         {kDestroyed, manifestBox}, "", {"getManifest"}},
        {"jar that cannot be opened", {"-jar", "other.jar"}, "app/Main", "app.jar=app.Main", "", 1,
         "",
         {Described("java.io.FileNotFoundException: other.jar"), kDestroyed, "BOX:" + kFatal}, "",
         {"JarFile other.jar"}},
        {"jar whose main class is missing", {"-jar", "app.jar"}, "app/Main", "app.jar=app.Missing",
         "", 1, "",
         {Described("java.lang.NoClassDefFoundError: app/Missing"), kDestroyed,
          "BOX:Could not find the main class.  Program will exit."},
         "", {"FindClass app/Missing"}},
        {"jar path cannot become a string", {"-jar", "app.jar"}, "app/Main", "app.jar=app.Main",
         "newstring", 1, "",
         {Described("java.lang.OutOfMemoryError: String"), kDestroyed, "BOX:" + kFatal}, "", {}},
        // Class failures.
        {"class missing", {"app.Missing"}, "app/Main", "", "", 1, "",
         {Described("java.lang.NoClassDefFoundError: app/Missing"), kDestroyed,
          "BOX:Could not find the main class. Program will exit."},
         "", {"FindClass app/Missing"}},
        {"class name cannot become a string", {"app.Main"}, "app/Main", "", "newstring", 1, "",
         {kDestroyed, "BOX:Failed to load Main Class: app.Main"}, "", {"NewString app.Main"}},
        {"class name's characters cannot be had", {"app.Main"}, "app/Main", "", "utfchars", 1, "",
         {Described("java.lang.OutOfMemoryError: GetStringUTFChars"), kDestroyed,
          "BOX:" + kFatal},
         "", {}},
        {"no main method, nothing pending", {"app.Main"}, "app/Main:nomain", "", "", 1, "",
         {kDestroyed, "BOX:No main method found in specified class."}, "",
         {"GetStaticMethodID app/Main main ([Ljava/lang/String;)V"}},
        {"no main method, exception pending", {"app.Main"}, "app/Main:nomainexc", "", "", 1, "",
         {Described("java.lang.NoSuchMethodError: main"), kDestroyed, "BOX:" + kFatal}, "", {}},
        {"no reflection object", {"app.Main"}, "app/Main", "", "reflect", 1, "",
         {Described("java.lang.OutOfMemoryError: ToReflectedMethod"), kDestroyed,
          "BOX:" + kFatal},
         "", {}},
        {"getModifiers not found", {"app.Main"}, "app/Main", "", "getmodifiers", 1, "",
         {Described("java.lang.OutOfMemoryError: getModifiers"), kDestroyed, "BOX:" + kFatal}, "",
         {}},
        {"main not public", {"app.Main"}, "app/Main:private", "", "", 1, "",
         {kDestroyed, "BOX:Main method not public."}, "", {"getModifiers 10"}},
        {"argument array not built", {"app.Main", "a"}, "app/Main", "", "objectarray", 1, "",
         {Described("java.lang.OutOfMemoryError: NewObjectArray"), kDestroyed, "BOX:" + kFatal},
         "", {}},
        {"main throws", {"app.Main", "a"}, "app/Main:throws", "", "", 1, "",
         {Described("java.lang.RuntimeException: boom"), kDestroyed, "BOX:" + kFatal},
         "main app/Main args=[a]", {}},
        {"thread cannot be detached", {"app.Main"}, "app/Main", "", "detach", 1, "",
         {kDestroyed, "BOX:Could not detach main thread."}, "main app/Main args=",
         {"DetachCurrentThread"}},
        // Version report and nothing to run.
        {"-version", {"-version", "app.Main"}, "app/Main;sun/misc/Version", "", "", 0, kVersion,
         {kDestroyed}, "", {"version printed"}},
        {"-version without sun/misc/Version", {"-version"}, "app/Main", "", "", 1, "",
         {Described("java.lang.NoClassDefFoundError: sun/misc/Version"), kDestroyed,
          "BOX:" + kFatal},
         "", {"FindClass sun/misc/Version"}},
        {"-version whose print throws", {"-version"}, "sun/misc/Version", "", "version", 1, "",
         {Described("java.lang.InternalError: version"), kDestroyed, "BOX:" + kFatal}, "", {}},
        {"-showversion with a class", {"-showversion", "app.Main", "a"},
         "app/Main;sun/misc/Version", "", "", 0, kVersion, {"", kDestroyed},
         "main app/Main args=[a]", {"version printed"}},
        {"-showversion with nothing to run", {"-showversion"}, "app/Main;sun/misc/Version", "", "",
         1, kVersion + usage, {"", kDestroyed}, "", {}},
        {"-showversion without sun/misc/Version", {"-showversion", "app.Main"}, "app/Main", "", "",
         1, "",
         {Described("java.lang.NoClassDefFoundError: sun/misc/Version"), kDestroyed,
          "BOX:" + kFatal},
         "", {}},
        {"-showversion and -version", {"-showversion", "-version", "app.Main"},
         "app/Main;sun/misc/Version", "", "", 0, kVersion, {kDestroyed}, "", {}},
        {"nothing to run", {}, "app/Main", "", "", 1, usage, {kDestroyed}, "", {}},
        {"-jar without a jar", {"-verbosegc", "-jar"}, "app/Main", "app.jar=app.Main", "", 1, usage,
         {kDestroyed}, "", {}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        StubOutcome outcome = RunApp("apprun", c.args, c.classes, c.jars, c.fail);
        EXPECT_EQ(c.status, outcome.result.status);
        EXPECT_EQ(c.out, outcome.result.out);
        // err checks the exact bytes with their line endings, but says nothing about boxes; the
        // next check adds where the box falls between the stderr lines.
        EXPECT_EQ(ErrOf(c.events), outcome.result.err);
        EXPECT_EQ(c.events, outcome.result.errEvents);
        // Points into the row's own events, which outlive the loop body. If a row had several
        // markers, the last would win; the rows here have at most one.
        const std::string* box = nullptr;
        for (const std::string& event : c.events)
            if (event.compare(0, 4, "BOX:") == 0) box = &event;
        // substr(4) drops the "BOX:" marker, leaving the message text to compare.
        if (box)
            HasOnlyBox(outcome.result, box->substr(4));
        else
            EXPECT_TRUE(outcome.result.boxes.empty());
        // The space in "main " keeps the search to the stub's report of a call to main, which
        // reads like "main app/Main args=[x]".
        if (c.mainLine.empty())
            EXPECT_FALSE(LogHasPrefix(outcome, "main "));
        else
            EXPECT_TRUE(StubLogHas(outcome, c.mainLine));
        for (const std::string& line : c.logged) EXPECT_TRUE(StubLogHas(outcome, line)) << line;
        // Holds for failed rows as well as good ones: whatever went wrong after creation, the VM
        // must have been destroyed.
        EXPECT_TRUE(StubLogHas(outcome, "DestroyJavaVM"));
        // A log line with either of these prefixes fails the row even when status, output and
        // boxes are all as expected.
        EXPECT_FALSE(LogHasPrefix(outcome, "warning:"));
        EXPECT_FALSE(LogHasPrefix(outcome, "fatal:"));
    }
}

struct CallSequenceCase {
    const char* name;
    std::vector<std::string> args;
    std::string jars;
    // Compared as a whole list, so an additional, missing, repeated or reordered call fails the
    // case.
    std::vector<std::string> calls;  // the stub's log after creation
};

// The first test only asks that certain log lines exist; here the log after creation must equal
// the list, which pins lookups, the release of the name's characters and the final detach and
// destroy.
TEST(WineAppRun, SuccessfulRunsMakeExactlyTheirJniCallsThenDetachAndDestroy) {
    // These two lookups come again before every string that is made, not once per run: the class
    // run has them three times, for the class name and its two arguments.
    const std::vector<std::string> stringCtor = {"FindClass java/lang/String",
                                                 "GetMethodID java/lang/String <init> ([B)V"};
    // Copies the lookups and adds the creation, so string("a") stands for three log lines, the
    // last being "NewString a".
    auto string = [&](const std::string& text) {
        std::vector<std::string> lines = stringCtor;
        lines.push_back("NewString " + text);
        return lines;
    };
    // Flattens the groups into one list in the order given, so a case can mix single calls with
    // shared groups such as mainChecks.
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // The 9 is Java's public (1) plus static (8). In the first test the row for a main that is not
    // public expects 10, private (2) plus static (8).
    const std::vector<std::string> mainChecks = {
        "GetStaticMethodID app/Main main ([Ljava/lang/String;)V",
        "ToReflectedMethod main isStatic=1",
        "GetObjectClass java/lang/reflect/Method",
        "GetMethodID java/lang/reflect/Method getModifiers ()I",
        "getModifiers 9"};
    // The name's characters are released only after FindClass has used them, and the array comes
    // after the checks on main. The jar run still builds an array, of size 0, because main takes
    // one even without arguments. "lib\\app.jar" holds a single backslash, which must reach
    // JarFile unchanged.
    const std::vector<CallSequenceCase> cases = {
        {"class run", {"app.Main", "a", "b c"}, "",
         join({string("app.Main"),
               {"GetStringUTFChars app.Main", "FindClass app/Main", "ReleaseStringUTFChars app.Main"},
               mainChecks,
               {"FindClass java/lang/String", "NewObjectArray 2 java/lang/String"},
               string("a"), {"SetObjectArrayElement 0 a"},
               string("b c"), {"SetObjectArrayElement 1 b c"},
               {"main app/Main args=[a][b c]", "DetachCurrentThread", "DestroyJavaVM"}})},
        {"jar run", {"-jar", "lib\\app.jar"}, "lib\\app.jar=app.Main",
         join({{"FindClass java/util/jar/JarFile",
                "GetMethodID java/util/jar/JarFile <init> (Ljava/lang/String;)V"},
               string("lib\\app.jar"),
               {"JarFile lib\\app.jar",
                "GetMethodID java/util/jar/JarFile getManifest ()Ljava/util/jar/Manifest;",
                "getManifest", "GetObjectClass java/util/jar/Manifest",
                "GetMethodID java/util/jar/Manifest getMainAttributes ()Ljava/util/jar/Attributes;",
                "getMainAttributes", "GetObjectClass java/util/jar/Attributes",
                "GetMethodID java/util/jar/Attributes getValue (Ljava/lang/String;)Ljava/lang/String;"},
               string("Main-Class"),
               {"getValue Main-Class", "GetStringUTFChars app.Main", "FindClass app/Main",
                "ReleaseStringUTFChars app.Main"},
               mainChecks,
               {"FindClass java/lang/String", "NewObjectArray 0 java/lang/String",
                "main app/Main args=", "DetachCurrentThread", "DestroyJavaVM"}})},
    };
    for (const CallSequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        StubOutcome outcome = RunApp("calls", c.args, "app/Main", c.jars, "");
        EXPECT_EQ(0, outcome.result.status);
        EXPECT_EQ("", outcome.result.out);
        // The stub's destruction line must be the whole of stderr, so a described exception would
        // fail the case.
        EXPECT_EQ(kDestroyed + "\n", outcome.result.err);
        EXPECT_TRUE(outcome.result.boxes.empty());
        EXPECT_EQ(c.calls, StubLogAfterCreate(outcome));
    }
}

// ----------------------------------------------------------- trace lines

struct TraceCase {
    const char* name;
    std::vector<std::string> args;
    std::string classes, jars;
    // Both the count in the dump's heading and the numbered option lines are built from this list,
    // so a case states its options once.
    std::vector<std::string> options;  // the dump's option strings
    // Written with plain LF; the test turns it into CR LF together with the rest of the launcher's
    // text.
    std::string afterDump;             // the launcher's out after the dump ("<N>" = a number)
    // Kept apart from afterDump because the stub's output stays in LF and must not go through
    // Crlf.
    std::string stubOut;               // what the stub writes after that, exact
    int status;
    std::string box;  // empty: none
};

TEST(WineAppRun, TraceShowsCreationTimeMainClassArgumentsAndLoadTimeAtTheirPlaces) {
    // Left without Crlf, unlike in the other tests, because the whole expected trace is converted
    // at the comparison.
    const std::string usage = StubUsageText("tool.exe");
    const std::string loadLines =
        "<N> micro seconds to load main class\n----_JAVA_LAUNCHER_DEBUG----\n";
    // The command option joins the arguments with spaces, so 'x' and 'y z' read as "app.jar x y z"
    // there, while the argument list still shows two entries. The usage and -version rows end
    // without the InitializeJVM and load lines.
    const std::vector<TraceCase> cases = {
        {"jar run: the typed class name, which is none",
         {"-jar", "app.jar", "x", "y z"}, "app/Main", "app.jar=app.Main",
         {"-Djava.class.path=.", "-Djava.class.path=app.jar", "-Dsun.java.command=app.jar x y z"},
         "<N> micro seconds to InitializeJVM\n"
         "Main-Class is ''\n"
         "Apps' argc is 2\n"
         "    argv[ 0] = 'x'\n"
         "    argv[ 1] = 'y z'\n" + loadLines,
         "", 0, ""},
        {"class not found: the load lines still come",
         {"app.Missing"}, "app/Main", "",
         {"-Djava.class.path=.", "-Dsun.java.command=app.Missing"},
         "<N> micro seconds to InitializeJVM\n"
         "Main-Class is 'app.Missing'\n"
         "Apps' argc is 0\n" + loadLines,
         "", 1, "Could not find the main class. Program will exit."},
        {"eleven arguments: two-place indexes",
         {"app.Main", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "app/Main", "",
         {"-Djava.class.path=.", "-Dsun.java.command=app.Main 0 1 2 3 4 5 6 7 8 9 10"},
         "<N> micro seconds to InitializeJVM\n"
         "Main-Class is 'app.Main'\n"
         "Apps' argc is 11\n"
         "    argv[ 0] = '0'\n    argv[ 1] = '1'\n    argv[ 2] = '2'\n    argv[ 3] = '3'\n"
         "    argv[ 4] = '4'\n    argv[ 5] = '5'\n    argv[ 6] = '6'\n    argv[ 7] = '7'\n"
         "    argv[ 8] = '8'\n    argv[ 9] = '9'\n    argv[10] = '10'\n" + loadLines,
         "", 0, ""},
        {"nothing to run: usage, no creation time", {}, "app/Main", "", {"-Djava.class.path=."},
         usage, "", 1, ""},
        {"-version: no creation time", {"-version"}, "sun/misc/Version", "", {"-Djava.class.path=."},
         "", kVersion, 0, ""},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        StubOutcome outcome = RunApp("trace", c.args, c.classes, c.jars, "", true);
        // The start of the trace is taken from the run's own outcome; what is pinned here begins
        // with the LoadJavaVM time.
        std::string expected = StubTraceUntilLoad(outcome) +
                               "<N> micro seconds to LoadJavaVM\n"
                               "JavaVM args:\n"
                               "    version 0x00010002, ignoreUnrecognized is JNI_FALSE, "
                               "nOptions is " + std::to_string(c.options.size()) + "\n";
        for (size_t i = 0; i < c.options.size(); i++) {
            char index[8];
            // Pads to two places: 0 gives "option[ 0]" and 10 would give "option[10]", the same
            // layout as the argv lines.
            snprintf(index, sizeof index, "%2d", (int)i);
            expected += std::string("    option[") + index + "] = '" + c.options[i] + "'\n";
        }
        expected += c.afterDump;
        // "<N>" stands for a number because the times change from run to run. Crlf covers only the
        // launcher's part; stubOut is appended as it is.
        EXPECT_TRUE(MatchesWithNumbers(Crlf(expected) + c.stubOut, outcome.result.out))
            << outcome.result.out;
        EXPECT_EQ(c.status, outcome.result.status);
        if (c.box.empty())
            EXPECT_TRUE(outcome.result.boxes.empty());
        else
            HasOnlyBox(outcome.result, c.box);
    }
}

// ----------------------------------------------- stdout against stderr

// Runs the case with stdout and stderr on one pipe (no relay trace, so no
// boxes are seen): shows whether the launcher's buffered output reached the
// stream before the VM wrote its own.
std::string MergedStreams(const StubLaunch& launch) {
    // Lays the case out (running it once, which also sets the rig up).
    StubOutcome layout = RunStubLaunch("merged", launch);
    ProcessSpec spec;
    // The second "sh" becomes $0, so "$@" starts at the Wine loader and arguments with spaces stay
    // whole. 2>&1 puts both streams on one pipe, and exec lets the loader take the shell's place.
    spec.argv = {"sh", "-c", "exec \"$@\" 2>&1", "sh", WineLoaderFor(layout.tool), layout.tool};
    spec.argv.insert(spec.argv.end(), launch.args.begin(), launch.args.end());
    spec.searchPath = true;
    spec.cwd = layout.dir;
    // WINEDEBUG=-all silences Wine's own debug output, which goes to stderr and would otherwise
    // land in the merged text that is compared exactly.
    spec.setEnv = {{"WINEARCH", WineRigArch()},
                   {"WINEPREFIX", WinePrefix()},
                   {"WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d"},
                   {"WINEDEBUG", "-all"}};
    spec.setEnv.insert(spec.setEnv.end(), launch.env.begin(), launch.env.end());
    // Inherited values of these would change the class path, the trace or the stub's behaviour.
    // STUBJVM_CLASSES is not listed because the cases set it through launch.env; a case that also
    // set STUBJVM_JARS or STUBJVM_FAIL would have the variable in both lists.
    spec.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "CLASSPATH", "JDK_ALTERNATE_VM",
                     "_JAVA_LAUNCHER_DEBUG", "STUBJVM_LOG", "STUBJVM_CREATE_RESULT",
                     "STUBJVM_JARS", "STUBJVM_FAIL"};
    ProcessResult result = RunProcess(spec);
    // Stderr is redirected into stdout, so text arriving here did not pass through the merged pipe
    // and the order shown would be incomplete.
    EXPECT_EQ("", result.err);
    return result.out;
}

struct MergedCase {
    const char* name;
    std::vector<std::string> args;
    std::string classes;
    std::string merged;
    // Rows that leave it out get an empty string, which means no message is expected in either
    // variant.
    std::string message;  // the launcher's message, which a console variant writes last
};

// With separate pipes the order between stdout and stderr is lost. Here usage left in the
// launcher's buffer would show up after the stub's destruction line and fail the comparison.
TEST(WineAppRun, UsageAndVersionLineFeedReachTheirStreamsBeforeTheVmIsDestroyed) {
    const std::string usage = Crlf(StubUsageText("tool.exe"));
    // In the second row three writers' turns are visible: the version in LF from the stub, the
    // launcher's empty line in CR LF, then the usage, all ahead of the destruction line.
    const std::vector<MergedCase> cases = {
        {"nothing to run", {}, "app/Main", usage + kDestroyed + "\n"},
        {"-showversion with nothing to run", {"-showversion"}, "sun/misc/Version",
         kVersion + "\r\n" + usage + kDestroyed + "\n"},
        {"-showversion with a class", {"-showversion", "app.Main"}, "app/Main;sun/misc/Version",
         kVersion + "\r\n" + kDestroyed + "\n"},
        {"main throws", {"app.Main"}, "app/Main:throws",
         Described("java.lang.RuntimeException: boom") + "\n" + kDestroyed + "\n", kFatal},
    };
    for (const MergedCase& c : cases) {
        SCOPED_TRACE(c.name);
        StubLaunch launch;
        launch.args = c.args;
        launch.env = {{"STUBJVM_CLASSES", c.classes}};
        std::string merged = c.merged;
        // For "main throws" a console launcher adds "Java Virtual Machine Launcher: " and the
        // fatal message after the destruction line, matching the box's place in the shutdown
        // order. Otherwise the message would be a box, which this pipe does not show.
        if (WinLauncherIsConsole() && !c.message.empty())
            merged += "Java Virtual Machine Launcher: " + c.message + "\n";
        EXPECT_EQ(merged, MergedStreams(launch));
    }
}

}  // namespace
