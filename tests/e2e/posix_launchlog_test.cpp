// The launch log of the Linux launcher: JPIF_LAUNCHER_LOG names a file each
// launch appends its account to. Every failing launch leaves its reason
// there; streams and statuses are the same with the log and without it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "posix_expect.h"
#include "posix_rig.h"

using namespace expect;

namespace {

// Runs the real launcher in newly made directories and checks its log line by line, along with the
// exit status and streams. LaunchLogged runs one spec twice, without the log and with it, and
// Facts strips the process id and time that differ from run to run. The tests then look for single
// facts with Has, or compare the whole account through Joined. The log path given to LaunchLogged
// must be a new file, since Facts expects a single process id in it. The last test calls Launch
// directly, because it covers values that open no log and launches that share one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// result belongs to the launch that had the log; the launch without it serves just for comparison
// inside LaunchLogged.
struct Logged {
    ProcessResult result;
    std::vector<std::string> lines;  // the log's lines without their process id and time
};

// "<pid> <n>ms <fact>": every line of one launch carries the same id.
std::vector<std::string> Facts(const std::string& log) {
    // regex_match must cover the whole line, and "." does not match a carriage return in this
    // grammar, so a raw one inside a fact fails here too.
    static const std::regex line("([0-9]+) ([0-9]+)ms (.*)");
    std::vector<std::string> facts;
    std::string pid;
    for (const std::string& text : Lines(log)) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(text, match, line)) << "not a log line: " << text;
        // After a failed match the groups hold nothing to read. The expectation above has already
        // failed the test, so the loop goes on to report further bad lines.
        if (match.empty()) continue;
        // The first well-formed line sets the id that later lines are held to; a second launch
        // appended to the same file would therefore fail the next check.
        if (pid.empty()) pid = match[1].str();
        EXPECT_EQ(pid, match[1].str()) << "one launch, one process id";
        facts.push_back(match[3].str());
    }
    return facts;
}

// Launches twice, without the log and with it, and expects both to give the
// same streams and status.
Logged LaunchLogged(const LaunchSpec& spec, const std::string& logPath) {
    // spec must not name JPIF_LAUNCHER_LOG itself, or this launch would no longer be the one
    // without a log. Both launches use the same directory, so whatever the first leaves there is
    // present for the second.
    ProcessResult plain = Launch(spec);
    LaunchSpec logged = spec;
    logged.env.push_back({"JPIF_LAUNCHER_LOG", logPath});
    Logged outcome;
    outcome.result = Launch(logged);
    EXPECT_EQ(plain.status, outcome.result.status);
    // Standard output is compared through Normalized on both sides, standard error exactly as
    // written.
    EXPECT_EQ(Normalized(plain.out), Normalized(outcome.result.out));
    EXPECT_EQ(plain.err, outcome.result.err);
    outcome.lines = Facts(ReadFile(logPath));
    return outcome;
}

// True when lines hold line; a line ending in "<text>" stands for any
// line that begins with what comes before it and goes on (the system's own
// words, which the tests do not compare).
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    const std::string any = "<text>";
    // The size test comes first because the subtraction is unsigned and would wrap for a line
    // shorter than "<text>".
    bool prefix = line.size() >= any.size() && line.compare(line.size() - any.size(), any.size(), any) == 0;
    std::string start = prefix ? line.substr(0, line.size() - any.size()) : line;
    // A prefix needs at least one more character after it: "did not load: x: <text>" accepts "did
    // not load: x: bad header" but not "did not load: x: " alone. Without the mark the whole line
    // must be equal.
    for (const std::string& l : lines)
        if (prefix ? l.size() > start.size() && l.compare(0, start.size(), start) == 0 : l == line) return true;
    return false;
}

// Ends each line with a line feed, so comparing two joined lists as one string also catches lines
// that are absent, extra or out of order. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

TEST(PosixLaunchLog, EveryFailureLeavesItsReason) {
    struct Case {
        const char* name;
        // Runs before the launch and must leave the directory ready for it.
        std::function<std::string(const std::string& dir)> prepare;  // returns the launcher
        std::vector<std::string> args;
        // Looked up one by one with Has, so their order is not checked and the log may hold other
        // lines.
        std::vector<std::string> reasons;  // <D>: the test directory
        int status;
    };
    // The failures run roughly in the order a launch meets them, from the jpif file to the main
    // class. The first case shows both names tried for a launcher called tool: tool.jpif, then
    // too.jpif, one letter shorter.
    const std::vector<Case> cases = {
        {"no jpif file and no jar",
         [](const std::string& dir) { return InstallLauncher(dir); }, {},
         {"jpif file <D>/tool.jpif: cannot be opened", "jpif file <D>/too.jpif: cannot be opened",
          "mode: none, since no jpif file gave rows and the executable is of its plain size",
          "outcome: exit status 6"},
         6},
        {"a jpif file with a byte-order mark",
         [](const std::string& dir) {
             // The path behind the mark is a real JDK, so the three extra bytes alone make the row
             // fail as a runtime.
             WriteFile(dir + "/tool.jpif", "\xef\xbb\xbf" + JdkHome() + "\n");
             return InstallLauncher(dir);
         },
         {},
         {"jpif row 1 begins with a UTF-8 byte-order mark, which is read as part of the row: save the file "
          "without it",
          "outcome: exit status 2: Error: could not find Java 2 Runtime Environment."},
         2},
        {"a runtime path that holds no runtime",
         [](const std::string& dir) {
             // nojre is never created, so the probe for libjava.so below it finds nothing.
             WriteJpif(dir + "/tool.jpif", {dir + "/nojre"});
             return InstallLauncher(dir);
         },
         {},
         {"runtime selector <D>/nojre: a path", "probe <D>/nojre/lib/libjava.so: missing",
          "outcome: exit status 2: Error: could not find Java 2 Runtime Environment."},
         2},
        {"a version search that finds nothing",
         [](const std::string& dir) {
             WriteJpif(dir + "/tool.jpif", {"99+"});
             // Left empty, and handed to the launcher through _JAVA_LAUNCHER_RUNTIMES_DIR in the
             // loop below, so the search has a place to look but nothing to find.
             MakeDir(dir + "/runtimes");
             return InstallLauncher(dir);
         },
         {},
         {"runtime selector 99+: a least version", "no runtime found",
          "outcome: exit status 2: Error: could not find a Java runtime of version 99 or later."},
         2},
        {"a runtime without jvm.cfg",
         [](const std::string& dir) {
             MakeRuntimeHome(dir + "/jre", "");
             // With just this file gone the home is still accepted as a runtime, so the launch
             // ends with status 1 at jvm.cfg and not with status 2 for want of a runtime.
             unlink((dir + "/jre/lib/jvm.cfg").c_str());
             WriteJpif(dir + "/tool.jpif", {dir + "/jre"});
             return InstallLauncher(dir);
         },
         {},
         {"outcome: exit status 1: Error: could not open `<D>/jre/lib/jvm.cfg'"}, 1},
        {"a VM library that is no library",
         [](const std::string& dir) {
             MakeRuntimeHome(dir + "/jre", "-server KNOWN\n", {});
             MakeDir(dir + "/jre/lib/server");
             // The file exists, so the launch passes the existence check and fails at loading. The
             // loader's own wording is covered by "<text>".
             WriteFile(dir + "/jre/lib/server/libjvm.so", "not a library\n");
             WriteJpif(dir + "/tool.jpif", {dir + "/jre"});
             return InstallLauncher(dir);
         },
         {},
         {"VM library <D>/jre/lib/server/libjvm.so: exists",
          "VM library did not load: <D>/jre/lib/server/libjvm.so: <text>",
          "VM library <D>/jre/lib/server/libjvm.so is no library this launcher can read",
          "outcome: exit status 6: Error loading: <D>/jre/lib/server/libjvm.so"},
         6},
        {"a VM library without the VM's entry points",
         [](const std::string& dir) {
             MakeRuntimeHome(dir + "/jre", "-server KNOWN\n", {});
             MakeDir(dir + "/jre/lib/server");
             // A genuine shared library that loads but has no JNI functions, which takes the
             // launch past loading to the lookup of the entry points. The path is that of
             // Debian-style x86-64 systems.
             CopyFile("/usr/lib/x86_64-linux-gnu/libm.so.6", dir + "/jre/lib/server/libjvm.so", 0755);
             WriteJpif(dir + "/tool.jpif", {dir + "/jre"});
             return InstallLauncher(dir);
         },
         {},
         {"VM library exports JNI_CreateJavaVM: no, JNI_GetDefaultJavaVMInitArgs: no",
          "outcome: exit status 6: Error: can't find JNI interfaces in: <D>/jre/lib/server/libjvm.so"},
         6},
        {"an option without its value",
         [](const std::string& dir) {
             // A working runtime, so that the typed -cp, last on the command line with nothing
             // after it, is what ends the launch.
             WriteJpif(dir + "/tool.jpif", {JdkHome()});
             return InstallLauncher(dir);
         },
         {"-verbose", "-cp"},
         {"outcome: exit status 1: -cp requires class path specification"},
         1},
        {"a main class that is missing",
         [](const std::string& dir) {
             // Runtime and class path are both good; the VM starts and the failure comes from
             // looking up app.Missing.
             WriteJpif(dir + "/tool.jpif", {JdkHome(), "-cp", Classes()});
             return InstallLauncher(dir);
         },
         {"app.Missing"},
         {"main class app.Missing, as named", "main class app.Missing: not found",
          "outcome: exit status 1: Could not find the main class. Program will exit."},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory per case keeps the jpif files and the log of one case out of the next.
        std::string dir = Real(NewTestDir("log-fail"));
        std::string tool = c.prepare(dir);
        Logged logged = LaunchLogged({tool, c.args, {{"_JAVA_LAUNCHER_RUNTIMES_DIR", dir + "/runtimes"}}, dir},
                                     dir + "/launch.log");
        EXPECT_EQ(c.status, logged.result.status);
        for (const std::string& mark : c.reasons) {
            // Fills in <D> alone; a "<text>" at the end stays for Has to interpret.
            std::string reason = FillMarks(mark, {{"<D>", dir}});
            EXPECT_TRUE(Has(logged.lines, reason)) << "missing: " << reason << "\nlog:\n" << Joined(logged.lines);
        }
        // An empty log yields "" here and -1 below, so it fails both checks instead of being
        // indexed out of bounds.
        EXPECT_EQ("launcher " + dir + "/tool", logged.lines.empty() ? "" : logged.lines[0]);
        // 21 is the length of "outcome: exit status ", so 0 means the last line begins with it.
        EXPECT_EQ(0, logged.lines.empty() ? -1 : logged.lines.back().compare(0, 21, "outcome: exit status "));
        int outcomes = 0;
        // The comparison adds 1 for a line that begins with the nine characters "outcome: ".
        // Together with the check of the last line, this shows that nothing is logged after the
        // outcome.
        for (const std::string& line : logged.lines) outcomes += line.compare(0, 9, "outcome: ") == 0;
        EXPECT_EQ(1, outcomes) << "a launch has one outcome";
    }
}

// A text of the launch holding line feeds or other control characters is
// logged with them written out: no argument can begin a log line of its
// own.
TEST(PosixLaunchLog, ControlCharactersStayOnTheirLine) {
    std::string dir = Real(NewTestDir("log-escape"));
    std::string tool = InstallLauncher(dir);
    // The class path takes VM options 0 and 1, which is why the typed -D options are expected from
    // number 2 on.
    WriteJpif(dir + "/tool.jpif", {JdkHome(), "-cp", Classes()});
    Logged logged = LaunchLogged(
        {tool, {"-Dx=a\nforged::0:0:root:/root:/bin/bash", "-Dy=b\rc\td", "-Dz=\x01\x1b\x7f\\\xc3\xbc", "app.Main"}, {}, dir},
        dir + "/launch.log");
    EXPECT_EQ(0, logged.result.status);
    // Line feed and carriage return are written as \n and \r, other control characters as \x and
    // two hex digits, so a tab becomes \x09. The typed backslash stays single and the two bytes of
    // the UTF-8 letter pass unchanged.
    for (const std::string& line : {std::string("VM option 2: -Dx=a\\nforged::0:0:root:/root:/bin/bash"),
                                    std::string("VM option 3: -Dy=b\\rc\\x09d"),
                                    std::string("VM option 4: -Dz=\\x01\\x1b\\x7f\\\xc3\xbc")})
        EXPECT_TRUE(Has(logged.lines, line)) << "missing: " << line << "\nlog:\n" << Joined(logged.lines);
    // A bare forged line would already fail in Facts for lack of an id and time; this also rules
    // out one that was given that prefix.
    for (const std::string& line : logged.lines) EXPECT_NE(0, line.compare(0, 6, "forged")) << line;
}

// A jpif name that is a FIFO or a directory counts as one that does not
// open, and the log says what it is; the second name is read.
TEST(PosixLaunchLog, ARefusedJpifNameSaysWhatItIs) {
    struct Case {
        // Chooses the branch below as well as naming the trace; a value other than "fifo" or
        // "directory" makes the link loop.
        const char* what;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"fifo", "a FIFO, not a regular file"},
        {"directory", "a directory, not a regular file"},
        {"loop", "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = Real(NewTestDir("log-refused"));
        std::string tool = InstallLauncher(dir);
        std::string first = dir + "/tool.jpif";
        if (std::string(c.what) == "fifo") {
            // Opening a FIFO for reading normally blocks until a writer appears, and none does
            // here, so a launcher that simply opened it would hang. The assertion ends the test if
            // the FIFO cannot be made, as the case would prove nothing.
            ASSERT_EQ(0, mkfifo(first.c_str(), 0644));
        } else if (std::string(c.what) == "directory") {
            MakeDir(first);
        } else {
            // A link that points to itself: resolving it fails with ELOOP, whose system message is
            // the reason expected above.
            Symlink(first, first);
        }
        // Holds the runtime, class path and main class, so the launch without arguments can
        // succeed just by reading this second name.
        WriteJpif(dir + "/too.jpif", {JdkHome(), "-cp", Classes(), "app.Main"});
        Logged logged = LaunchLogged({tool, {}, {}, dir}, dir + "/launch.log");
        EXPECT_EQ(0, logged.result.status);
        std::string refused = "jpif file " + first + ": cannot be opened: " + c.reason;
        EXPECT_TRUE(Has(logged.lines, refused)) << "missing: " << refused << "\nlog:\n" << Joined(logged.lines);
        EXPECT_TRUE(Has(logged.lines, "jpif file " + dir + "/too.jpif: opened"));
    }
}

// One whole account of a launch that runs main.
TEST(PosixLaunchLog, ASuccessfulLaunchGivesTheWholeAccount) {
    // Three property names contain password, apiKey and token, and their values must be masked in
    // rows and VM options alike. token.file shows that the word need not end the name; plain is
    // the control that stays readable.
    Layout layout = MakeLayout("log-run", {"-cp", Classes(), "-Dapp.password=hunter2", "-DapiKey=k1",
                                           "-Dtoken.file=x", "-Dplain=visible"});
    std::string log = layout.dir + "/launch.log";
    // "secret argument" is one argument with a space in it: three are typed, and two remain for
    // the application after the class name.
    Logged logged = LaunchLogged({layout.tool, {"app.Main", "secret argument", "two"}, {}, layout.dir}, log);
    EXPECT_EQ(0, logged.result.status);
    const std::string& d = layout.dir;
    const std::string plainSize = std::to_string(RecordedPlainSize());
    // The order is part of the check. Row 1 is the runtime, which leaves six rows; -cp and its
    // path become option 1, the four properties options 2 to 5. With the default class path as
    // option 0 and sun.java.command as option 6 that makes 7 options. The launcher home is the
    // parent of the tool's directory: for /t/run/tool it is /t.
    std::vector<std::string> expected = {
        "launcher " + d + "/tool",
        "command line: 3 arguments after the program's name",
        "jpif file " + d + "/tool.jpif: opened",
        "jpif row 1: " + layout.home,
        "jpif row 2: -cp",
        "jpif row 3: " + Classes(),
        "jpif row 4: -Dapp.password=***",
        "jpif row 5: -DapiKey=***",
        "jpif row 6: -Dtoken.file=***",
        "jpif row 7: -Dplain=visible",
        "jpif file: 7 rows",
        "plain size " + plainSize + " (of the build)",
        "executable size " + plainSize,
        "mode: jpif, from the jpif file's 7 rows",
        "launcher home " + d.substr(0, d.rfind('/')),
        "probe " + d.substr(0, d.rfind('/')) + "/lib/libjava.so: missing",
        "probe " + d.substr(0, d.rfind('/')) + "/jre/lib/libjava.so: missing",
        "runtime selector " + layout.home + ": a path",
        "probe " + layout.home + "/lib/libjava.so: exists",
        "runtime home " + layout.home,
        "jvm.cfg " + layout.home + "/lib/jvm.cfg: reading",
        "jvm.cfg entry 0: -server KNOWN",
        "VM type server: the default, the first entry of jvm.cfg",
        "VM library " + layout.home + "/lib/server/libjvm.so: exists",
        "loading the VM library " + layout.home + "/lib/server/libjvm.so",
        "VM library loaded",
        "class to run: app.Main",
        "VM option 0: -Djava.class.path=.",
        "VM option 1: -Djava.class.path=" + Classes(),
        "VM option 2: -Dapp.password=***",
        "VM option 3: -DapiKey=***",
        "VM option 4: -Dtoken.file=***",
        "VM option 5: -Dplain=visible",
        "VM option 6: -Dsun.java.command=app.Main (and 2 application arguments)",
        "creating the VM with 7 options",
        "JNI_CreateJavaVM returned 0",
        "application arguments: 2",
        "main class app.Main, as named",
        "calling main",
        "outcome: exit status 0",
    };
    EXPECT_EQ(Joined(expected), Joined(logged.lines));
    // Searches the raw file, so the id and time prefixes are covered as well as the facts.
    // Application arguments may be counted in the log but not quoted.
    std::string text = ReadFile(log);
    EXPECT_EQ(std::string::npos, text.find("hunter2"));
    EXPECT_EQ(std::string::npos, text.find("secret argument"));
    struct stat status;
    ASSERT_EQ(0, stat(log.c_str(), &status));
    // The mask drops the file type and keeps the permission bits; the log must be readable and
    // writable by its owner alone, so 0644 would fail.
    EXPECT_EQ(0600u, status.st_mode & 0777);
}

// Where no log is written, and how it is appended to.
TEST(PosixLaunchLog, OnlyAFullPathOpensTheLogAndLaunchesAppend) {
    Layout layout = MakeLayout("log-where", {"-cp", Classes(), "app.Main"});
    const std::string d = layout.dir;
    MakeDir(d + "/a-directory");
    // target.log is not created, so the link dangles; a launcher that followed it while creating
    // its log would bring the target into being, which the stat below would notice.
    Symlink(d + "/target.log", d + "/link.log");
    // In turn: an empty value, a relative name, a directory, a link, and a file whose parent
    // directory does not exist. None may change the status or the streams.
    for (const std::string& value : {std::string(""), std::string("relative.log"), d + "/a-directory",
                                     d + "/link.log", d + "/missing-dir/x.log"}) {
        SCOPED_TRACE(value);
        ProcessResult plain = Launch({layout.tool, {}, {}, d});
        ProcessResult withLog = Launch({layout.tool, {}, {{"JPIF_LAUNCHER_LOG", value}}, d});
        EXPECT_EQ(plain.status, withLog.status);
        EXPECT_EQ(plain.out, withLog.out);
        EXPECT_EQ(plain.err, withLog.err);
    }
    struct stat status;
    EXPECT_NE(0, stat((d + "/relative.log").c_str(), &status)) << "a relative name opens no log";
    EXPECT_NE(0, stat((d + "/target.log").c_str(), &status)) << "a link is not followed";

    // Launches at the same time append whole lines, never torn.
    std::string log = d + "/shared.log";
    std::vector<pid_t> children;
    for (int i = 0; i < 8; i++) {
        pid_t child = fork();
        if (child == 0) {
            // The result is dropped, since the log is what is examined afterwards.
            Launch({layout.tool, {}, {{"JPIF_LAUNCHER_LOG", log}}, d});
            // Leaves the child at once; otherwise it would go on with the loop, fork children of
            // its own and run the rest of the test a second time.
            _exit(0);
        }
        children.push_back(child);
    }
    // The log may be read only after the children have ended, or late lines would be absent from
    // it.
    for (pid_t child : children) waitpid(child, nullptr, 0);
    static const std::regex line("[0-9]+ [0-9]+ms [^\n]*");
    std::map<std::string, int> outcomes;
    for (const std::string& text : Lines(ReadFile(log))) {
        EXPECT_TRUE(std::regex_match(text, line)) << text;
        // The key is the text before the first space, the process id: "4711 35ms outcome: exit
        // status 0" counts under "4711".
        if (text.find(" outcome: exit status 0") != std::string::npos) outcomes[text.substr(0, text.find(' '))]++;
    }
    // Eight different ids with status 0 show that all eight launches succeeded and that none of
    // their outcome lines was lost to another's write.
    EXPECT_EQ(8u, outcomes.size()) << "each launch logs its own outcome once";
}
