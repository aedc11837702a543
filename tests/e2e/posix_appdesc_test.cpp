// The Linux launcher describing the application it starts: the jpif file
// beside the executable (its names, its rows, its limits), the jars path, and
// the start modes that turn rows or an appended jar into a command line.
//
// Rows are observed through trace mode's echo ("java.cfg[N] = ->row<-") with a
// selector that names no runtime, so that the launch ends right after
// describing the application; the rebuilt argument vector and the jars path
// are observed through app.Main, which prints what it was handed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "posix_rig.h"

namespace {


// What the runtime search writes when the selector leads to no runtime (the
// launcher homes of these tests hold none).
std::string NoRuntimeErr(const std::string& selector) {
    std::string err;
    // A selector with a slash is taken as a runtime directory and appears in the message:
    // "/nowhere/x" gives "could not find /nowhere/x/lib/libjava.so". Without one, as with "" or
    // "$JARS_PATH$", the search goes by registry key and its two lines do not name the selector.
    if (selector.find('/') != std::string::npos)
        err = "Error: could not find " + selector + "/lib/libjava.so\n";
    else
        err = "Error opening registry key 'Software\\JavaSoft\\Java Runtime Environment'\n"
              "Error: could not find libjava.so\n";
    return err + Box("Error: could not find Java 2 Runtime Environment.");
}



// Builds the jars path a test expects. The names are joined in the order given, so callers must
// pass them in the launcher's byte order; ("/t", {"a.jar"}) gives "/t/patch.jar:/t/a.jar".
// patch.jar leads whether or not such a file exists.
std::string Join(const std::string& dir, const std::vector<std::string>& names) {
    std::string path = dir + "/patch.jar";
    // The colon goes before each name, so an empty list leaves patch.jar alone with no trailing
    // separator. A trailing colon would add an empty entry to a class path.
    for (const std::string& name : names) path += ":" + dir + "/" + name;
    return path;
}

// Starts the launcher by its bare name through a PATH that holds only its
// directory, as a shell does.
ProcessResult LaunchThroughPath(const std::string& name, const std::string& pathDir,
                                const std::vector<std::string>& args, const std::string& cwd) {
    ProcessSpec process;
    // argv[0] is the bare name without a slash, so it tells the launcher nothing about its own
    // directory.
    process.argv.push_back(name);
    for (const std::string& arg : args) process.argv.push_back(arg);
    process.searchPath = true;
    process.cwd = cwd;
    process.clearEnv = true;
    // Leak detection is turned off for a launcher built with AddressSanitizer; a leak report would
    // add text to stderr and change the exit status, and both are compared exactly.
    process.setEnv = {{"PATH", pathDir}, {"LANG", "C.UTF-8"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    return RunProcess(process);
}

// ---- Jpif file names --------------------------------------------------

struct JpifNameCase {
    const char* what;
    const char* sub;                 // the launcher's directory under the test directory
    const char* exe;                 // the launcher's file name
    std::vector<std::string> files;  // jpif files, relative to the test directory; "x/" is a directory
    // Must equal one of the entries in files, since the expected selector is built from this text.
    const char* read;                // the one the launcher reads, or nullptr for none
};

// The cases follow one derivation: cut the file name at its last dot, if it has one, and append
// .jpif; for the second name drop one more character before appending. "my.app" gives my.jpif,
// then m.jpif; "toolw.exe" gives toolw.jpif, then tool.jpif.
TEST(PosixJpifFile, IsFoundUnderItsFirstOrSecondName) {
    const std::vector<JpifNameCase> cases = {
        {"a file name without a dot gets .jpif appended", "app", "tool", {"app/tool.jpif"},
         "app/tool.jpif"},
        {"the second name is one character shorter", "app", "tool", {"app/too.jpif"},
         "app/too.jpif"},
        {"with both names present the first wins", "app", "tool",
         {"app/tool.jpif", "app/too.jpif"}, "app/tool.jpif"},
        {"the last dot of the file name starts the extension", "app", "my.app", {"app/my.jpif"},
         "app/my.jpif"},
        {"second name of a dotted file name", "app", "my.app", {"app/m.jpif"}, "app/m.jpif"},
        {"the whole file name with .jpif is no name of a dotted launcher", "app", "my.app",
         {"app/my.app.jpif", "app/my.ap.jpif"}, nullptr},
        {"a windowed copy finds the console copy's file", "app", "toolw.exe", {"app/tool.jpif"},
         "app/tool.jpif"},
        {"a trailing dot ends the stem", "app", "tool.", {"app/tool.jpif"}, "app/tool.jpif"},
        {"a dot in the directory name does not count", "dir.d", "tool", {"dir.d/tool.jpif"},
         "dir.d/tool.jpif"},
        {"names cut at the directory's dot are never tried", "dir.d", "tool",
         {"dir.jpif", "di.jpif"}, nullptr},
        {"a one-character name's second name is .jpif", "app", "a", {"app/.jpif"}, "app/.jpif"},
        {"a directory under the first name counts as no file", "app", "tool", {"app/tool.jpif/"},
         nullptr},
        {"a directory under the first name leads to the second", "app", "tool",
         {"app/tool.jpif/", "app/too.jpif"}, "app/too.jpif"},
        {"a directory under both names", "app", "tool", {"app/tool.jpif/", "app/too.jpif/"},
         nullptr},
        {"another launcher's file is not read", "app", "tool",
         {"app/other.jpif", "app/tools.jpif", "app/tool.JPIF"}, nullptr},
    };
    for (const JpifNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set up anew inside the loop, so that a jpif file written for one case cannot be found by
        // the next.
        AppDir a = NewAppDir("jpifname", c.sub, c.exe);
        // Each file's single row is its own relative path under /nowhere/, so the selector the
        // launcher reports tells which file it read: app/too.jpif shows up as
        // /nowhere/app/too.jpif. Entries must not be empty, because back() is called on them.
        for (const std::string& file : c.files) {
            if (file.back() == '/')
                MakeDir(a.dir + "/" + file.substr(0, file.size() - 1));
            else
                WriteJpif(a.dir + "/" + file, {"/nowhere/" + file});
        }
        ProcessResult result = Launch({a.tool, {}, {}, a.appDir, "", true});
        // With no file to read, the trace stops at the banner and has no timing line, so the
        // output is compared without masking. Status 6 with an empty stderr sets this apart from
        // status 2, where rows were read and the runtime was not found.
        if (c.read == nullptr) {
            EXPECT_EQ(6, result.status);
            EXPECT_EQ(kBanner, result.out);
            EXPECT_EQ("", result.err);
        } else {
            std::string selector = std::string("/nowhere/") + c.read;
            EXPECT_EQ(2, result.status);
            EXPECT_EQ(JpifTrace({selector}), MaskTimings(result.out));
            EXPECT_EQ(NoRuntimeErr(selector), result.err);
        }
    }
}

// A first name that exists but cannot be opened is passed over just like a missing one.
TEST(PosixJpifFile, UnreadableFirstNameLeadsToTheSecond) {
    AppDir a = NewAppDir("jpifmode");
    std::string first = a.appDir + "/tool.jpif";
    WriteJpif(first, {"/nowhere/first"});
    WriteJpif(a.appDir + "/too.jpif", {"/nowhere/second"});
    ASSERT_EQ(0, chmod(first.c_str(), 0));
    // A privileged process can open a file whatever its mode. The test therefore tries it first:
    // if this open succeeds, the launcher would read the first file too and the case cannot be set
    // up.
    int probe = open(first.c_str(), O_RDONLY);
    if (probe >= 0) {
        close(probe);
        GTEST_SKIP() << "running with privileges that read a file of mode 000 (root?)";
    }
    ProcessResult result = Launch({a.tool, {}, {}, a.appDir, "", true});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ(JpifTrace({"/nowhere/second"}), MaskTimings(result.out));
    EXPECT_EQ(NoRuntimeErr("/nowhere/second"), result.err);
}

// ---- Jpif file format -------------------------------------------------

struct JpifFormatCase {
    const char* what;
    // A std::string because the content may hold NUL bytes; it is written out unchanged, line ends
    // included.
    std::string bytes;              // the file as written
    std::vector<std::string> rows;  // the rows the launcher reads
};

// Three rules shape the expected rows: a carriage return goes when a line feed follows directly,
// byte 0x1A ends the file, and a line starting with '#' is dropped. So "c\r\r\n" keeps its first
// carriage return and becomes "c\r", and the text after 0x1A is lost even when more lines follow.
TEST(PosixJpifFile, RowsAreReadAsWindowsTextModeReadsThem) {
    // 2 + 298 characters make 300, and the next line makes 2 + 4998 = 5000. A reader with a fixed
    // line buffer shorter than these would split one line into several rows.
    const std::string long300 = "-D" + std::string(298, 'x');
    const std::string long5000 = "-D" + std::string(4998, 'y');
    // The '#' follows 2 + 257 = 259 characters. Reading with fgets into a 260-byte buffer would
    // stop just before it, and the next piece would then look like a comment line and vanish.
    const std::string hashAt260 = "-D" + std::string(257, 'z') + "#not a comment";
    const std::string longSelector = "/nowhere/" + std::string(400, 's');
    // An array rather than a pointer, so that sizeof counts past the embedded NUL bytes; the final
    // - 1 where it is used drops the literal's own terminator. Built from a plain char pointer,
    // the string would end at "ab".
    const char nulBytes[] = "/nowhere\nab\0cd\nef\n\0gh\n";
    // The literal "\x1a" "cd" is split on purpose: a hex escape takes every hex digit that
    // follows, so "\x1acd" would be read as one oversized character. "\x1a/nowhere" needs no split
    // because '/' is not a hex digit.
    const std::vector<JpifFormatCase> cases = {
        {"line feeds", "/nowhere\n-cp\nx\n", {"/nowhere", "-cp", "x"}},
        {"carriage return and line feed read like line feed", "/nowhere\r\n-cp\r\nx\r\n",
         {"/nowhere", "-cp", "x"}},
        {"a carriage return elsewhere stays", "/nowhere\na\rb\nc\r\r\n\rd\n",
         {"/nowhere", "a\rb", "c\r", "\rd"}},
        {"a last line without line feed is a row", "/nowhere\nlast", {"/nowhere", "last"}},
        {"comment lines are skipped, a blank before # makes a row",
         "#first\n/nowhere\n#x\r\n #y\n\t#z\n#", {"/nowhere", " #y", "\t#z"}},
        {"empty lines are empty rows", "/nowhere\n\n\r\nz\n\n", {"/nowhere", "", "", "z", ""}},
        {"blanks and tabs are kept", "/nowhere\n  -jar \t\n\t\n ", {"/nowhere", "  -jar \t", "\t", " "}},
        {"an empty first row", "\n-cp\n", {"", "-cp"}},
        {"a NUL byte ends the row's text", std::string(nulBytes, sizeof nulBytes - 1),
         {"/nowhere", "ab", "ef", ""}},
        {"a byte 0x1A ends the file", "/nowhere\nab\x1a\ncd\n", {"/nowhere", "ab"}},
        {"0x1A at the start of a line", "/nowhere\nab\n\x1a" "cd\nef\n", {"/nowhere", "ab"}},
        {"a line of 300 characters is one row", "/nowhere\n" + long300 + "\nnext\n",
         {"/nowhere", long300, "next"}},
        {"a line of 5000 characters is one row", "/nowhere\n" + long5000 + "\r\nnext\n",
         {"/nowhere", long5000, "next"}},
        {"a # far into a long line is part of the row", "/nowhere\n" + hashAt260 + "\n",
         {"/nowhere", hashAt260}},
        {"a long first row is the selector, whole", longSelector + "\n", {longSelector}},
        {"an empty file has no rows", "", {}},
        {"a file of comments only has no rows", "#a\n#b\r\n#", {}},
        {"a file that ends at once by 0x1A has no rows", "\x1a/nowhere\n", {}},
    };
    for (const JpifFormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        AppDir a = NewAppDir("jpifformat");
        WriteFile(a.appDir + "/tool.jpif", c.bytes);
        ProcessResult result = Launch({a.tool, {}, {}, a.appDir, "", true});
        if (c.rows.empty()) {
            // No rows: the size test decides, and the plain launcher has no jar.
            EXPECT_EQ(6, result.status);
            EXPECT_EQ(JpifTrace({}), MaskTimings(result.out));
            EXPECT_EQ("", result.err);
        } else {
            // rows[0] exists in this branch and is the selector. For the case with an empty first
            // row it is "", which has no slash and so leads to the registry form of the message.
            EXPECT_EQ(2, result.status);
            EXPECT_EQ(JpifTrace(c.rows), MaskTimings(result.out));
            EXPECT_EQ(NoRuntimeErr(c.rows[0]), result.err);
        }
    }
}

TEST(PosixJpifFile, TimingLineCarriesANumber) {
    AppDir a = NewAppDir("jpiftime");
    WriteJpif(a.appDir + "/tool.jpif", {"/nowhere"});
    ProcessResult result = Launch({a.tool, {}, {}, a.appDir, "", true});
    // regex_match must cover the whole output, so extra text before or after also fails. The other
    // tests here mask the number; this one checks that it is there, with an optional minus sign,
    // since the measured difference may come out negative.
    EXPECT_TRUE(std::regex_match(
        result.out, std::regex("----_JAVA_LAUNCHER_DEBUG----\njava\\.cfg\\[0\\] = ->/nowhere<-\n"
                               "-?[0-9]+ micro seconds to parse java\\.cfg\n")))
        << result.out;
}

// The trace field is left out of this Launch call. Stdout must then stay empty, while the runtime
// error on stderr is the same as in a traced launch.
TEST(PosixJpifFile, WithoutTracingRowsAreNotEchoed) {
    AppDir a = NewAppDir("jpifquiet");
    WriteJpif(a.appDir + "/tool.jpif", {"/nowhere", "-cp", "x"});
    ProcessResult result = Launch({a.tool, {}, {}, a.appDir});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(NoRuntimeErr("/nowhere"), result.err);
}

struct RowLimitCase {
    const char* what;
    const char* file;  // jpif file name beside the launcher "tool"
    // Counts the selector too: 100 means the selector and 99 further rows.
    int rows;          // rows written before the tail
    std::string tail;  // bytes after the rows
    bool warns;
    bool trace;
    // Has a default so that cases may leave it out; the single case that needs it passes a seventh
    // value.
    bool commentsBetween = false;  // a comment line after every row
};

// The limit counts rows, not lines. After 100 rows, comment lines add nothing, but an empty line
// or an unfinished "x" is row 101 and brings the warning.
TEST(PosixJpifFile, ReadsAtMost100Rows) {
    const std::vector<RowLimitCase> cases = {
        {"100 rows: no warning", "tool.jpif", 100, "", false, true},
        {"101 rows: the warning and the first 100 rows", "tool.jpif", 101, "", true, true},
        {"100 rows and comments after them: no warning", "tool.jpif", 100, "#a\n#b\n", false, true},
        {"100 rows and an empty line: the warning", "tool.jpif", 100, "\n", true, true},
        {"100 rows and a last line without line feed: the warning", "tool.jpif", 100, "x", true,
         true},
        {"comments between the rows do not count", "tool.jpif", 100, "", false, true, true},
        {"the warning names the second name when that was read", "too.jpif", 101, "", true, true},
        {"the warning without tracing", "tool.jpif", 150, "", true, false},
    };
    for (const RowLimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        AppDir a = NewAppDir("jpiflimit");
        std::vector<std::string> rows = {"/nowhere/limit"};
        // Starts at 1 because the selector is already row 0. With c.rows = 101 the last row
        // written is row100, the one the launcher must drop.
        for (int i = 1; i < c.rows; i++) rows.push_back("row" + std::to_string(i));
        std::string bytes;
        // With commentsBetween, 100 rows become a file of 200 lines that still must not warn.
        for (const std::string& row : rows) bytes += row + "\n" + (c.commentsBetween ? "#c\n" : "");
        WriteFile(a.appDir + "/" + c.file, bytes + c.tail);
        ProcessResult result = Launch({a.tool, {}, {}, a.appDir, "", c.trace});
        // The minimum gives the number of rows kept, 100 of 150 for instance, and keeps the end
        // iterator inside the vector if a case has fewer than 100.
        std::vector<std::string> used(rows.begin(), rows.begin() + std::min(c.rows, 100));
        EXPECT_EQ(2, result.status);
        EXPECT_EQ(c.trace ? JpifTrace(used) : "", MaskTimings(result.out));
        std::string warning = c.warns ? "Warning: can't read more than 100 entries from\n`" +
                                            a.appDir + "/" + c.file + "'\n"
                                      : "";
        // The warning comes first because the file is read before its selector is used to look for
        // a runtime. The launch goes on after it with the rows it has.
        EXPECT_EQ(warning + NoRuntimeErr("/nowhere/limit"), result.err);
    }
}

// ---- Jars path ----------------------------------------------------------

// The jpif rows that hand the jars path to app.Main as its one argument.
std::vector<std::string> JarsPathAsArgument() {
    // The class path names the fixture jar directly, so app.Main starts whatever lies beside the
    // launcher, and the jars path is a mere argument. Files listed in it can therefore be empty or
    // even directories.
    return {JdkHome(), "-cp", JavaFixture("app.jar"), "app.Main", "$JARS_PATH$"};
}

// Expects the jars path as exactly one argument. Blanks in it, as from "a b.jar", must not split
// it.
void ExpectJarsPath(const ProcessResult& result, const std::string& jarsPath) {
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(AppOutput({jarsPath}, JavaFixture("app.jar"), "app.Main"), result.out);
    EXPECT_EQ("", result.err);
}

struct JarsPathCase {
    const char* what;
    std::vector<std::string> files;   // created beside the launcher
    std::vector<std::string> dirs;    // subdirectories created beside the launcher
    // Must be written in the order expected from the launcher; the test does not sort it.
    std::vector<std::string> listed;  // the entries after the leading patch.jar
};

// Names compare by byte value: '0' (0x30), 'C' (0x43), '_' (0x5f), 'a' (0x61). "a b.jar" precedes
// "a.jar" and "ab.jar" because blank (0x20) is less than '.' (0x2e), which is less than 'b'. The
// ending must match in case and include its dot, so x.JAR and ajar are left out.
TEST(PosixJarsPath, ListsPatchJarThenTheJarsInByteOrder) {
    const std::vector<JarsPathCase> cases = {
        {"no jar: patch.jar alone", {}, {}, {}},
        {"names not ending in .jar are ignored",
         {"notes.txt", "x.JAR", "y.Jar", "a.jar.bak", "jar", "ajar", "tool.jpif.jar~"}, {}, {}},
        {"ascending byte order",
         {"b.jar", "a.jar", "C.jar", "_x.jar", "a b.jar", "ab.jar", "0.jar"}, {},
         {"0.jar", "C.jar", "_x.jar", "a b.jar", "a.jar", "ab.jar", "b.jar"}},
        {"an existing patch.jar is listed again at its place", {"z.jar", "patch.jar", "a.jar"}, {},
         {"a.jar", "patch.jar", "z.jar"}},
        {"a subdirectory with a jar name is listed", {"b.jar"}, {"d.jar", "lib"},
         {"b.jar", "d.jar"}},
        {"a name that is only the extension", {".jar", "x.JAR"}, {}, {".jar"}},
    };
    for (const JarsPathCase& c : cases) {
        SCOPED_TRACE(c.what);
        AppDir a = NewAppDir("jars");
        WriteJpif(a.appDir + "/tool.jpif", JarsPathAsArgument());
        for (const std::string& file : c.files) WriteFile(a.appDir + "/" + file, "");
        for (const std::string& dir : c.dirs) MakeDir(a.appDir + "/" + dir);
        ProcessResult result = Launch({a.tool, {}, {}, a.appDir});
        ExpectJarsPath(result, Join(a.appDir, c.listed));
    }
}

// Every way of starting must give the same absolute path, that of the directory holding the real
// executable, both for finding tool.jpif and for listing the jars.
TEST(PosixJarsPath, DirectoryIsTheExecutablesOwnWhateverArgv0Says) {
    enum How { FullPath, RelativeFromParent, DotSlash, ThroughPath, OtherArgv0, ThroughSymlink };
    struct Case {
        const char* what;
        How how;
    };
    const std::vector<Case> cases = {
        {"started by its full path", FullPath},
        {"started by a relative path from the parent directory", RelativeFromParent},
        {"started as ./tool", DotSlash},
        {"started by its bare name through PATH", ThroughPath},
        {"argv[0] naming something unrelated", OtherArgv0},
        {"started through a symbolic link in another directory", ThroughSymlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppDir a = NewAppDir("jarsdir");
        WriteJpif(a.appDir + "/tool.jpif", JarsPathAsArgument());
        WriteFile(a.appDir + "/a.jar", "");
        MakeDir(a.dir + "/elsewhere");
        // A decoy: a launcher that took its directory from the current directory, argv[0] or the
        // symbolic link would list b.jar in place of a.jar, or miss tool.jpif altogether.
        WriteFile(a.dir + "/elsewhere/b.jar", "");
        ProcessResult result;
        switch (c.how) {
            case FullPath:
                result = Launch({a.tool, {}, {}, a.dir + "/elsewhere"});
                break;
            case RelativeFromParent:
                result = Launch({"app/tool", {}, {}, a.dir});
                break;
            case DotSlash:
                result = Launch({"./tool", {}, {}, a.appDir});
                break;
            case ThroughPath:
                result = LaunchThroughPath("tool", a.appDir, {}, a.dir + "/elsewhere");
                break;
            case OtherArgv0:
                // The fifth field replaces argv[0] while a.tool is still the file executed; the
                // name given points into the decoy directory.
                result = Launch({a.tool, {}, {}, a.dir + "/elsewhere", a.dir + "/elsewhere/other"});
                break;
            case ThroughSymlink:
                // The link's directory has no tool.jpif, so the run succeeds just when the link is
                // followed to its target before the jpif file is looked for.
                Symlink(a.tool, a.dir + "/elsewhere/tool");
                result = Launch({a.dir + "/elsewhere/tool", {}, {}, a.dir + "/elsewhere"});
                break;
        }
        ExpectJarsPath(result, Join(a.appDir, {"a.jar"}));
    }
}

TEST(PosixJarsPath, TwoThousandJarsAreAllListed) {
    AppDir a = NewAppDir("jarsmany");
    WriteJpif(a.appDir + "/tool.jpif", JarsPathAsArgument());
    std::vector<std::string> names;
    // Counting down creates the files in reverse order, while inserting each name at the front
    // leaves the expected list ascending. Zero padding to four digits makes byte order agree with
    // number order; unpadded, lib10.jar would precede lib2.jar.
    for (int i = 1999; i >= 0; i--) {
        char name[32];
        snprintf(name, sizeof name, "lib%04d.jar", i);
        WriteFile(a.appDir + "/" + name, "");
        names.insert(names.begin(), name);
    }
    std::string expected = Join(a.appDir, names);
    // Guards the test's own premise that the path is long. Each entry adds a colon, the directory,
    // a slash and 11 characters, so 2000 entries take at least 26000 characters.
    ASSERT_GT(expected.size(), 20000u);
    ProcessResult result = Launch({a.tool, {}, {}, a.appDir});
    ExpectJarsPath(result, expected);
}

// ---- Start modes --------------------------------------------------------

TEST(PosixStartMode, OneRowLeavesTheCommandLineToTheUser) {
    AppDir a = NewAppDir("onerow");
    WriteJpif(a.appDir + "/tool.jpif", {JdkHome()});
    // A single row supplies the selector and nothing else. The user's first -cp is thus a launcher
    // option, while the second, standing after the class name, reaches main as plain text.
    ProcessResult result = Launch(
        {a.tool, {"-cp", JavaFixture("app.jar"), "app.Main", "x", "-cp"}, {}, a.appDir});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(AppOutput({"x", "-cp"}, JavaFixture("app.jar"), "app.Main"), result.out);
    EXPECT_EQ("", result.err);
}

struct PlaceholderCase {
    const char* what;
    std::vector<std::string> rows;      // after the selector, -cp $JARS_PATH$ app.Main
    std::vector<std::string> userArgs;
    // A token is needed because the real path is not known until the case's directory has been
    // made.
    std::vector<std::string> mainArgs;  // "<jars>" stands for the jars path
};

// A row is replaced when its whole text equals the placeholder, so a blank, another case or a
// prefix such as "-D=" keeps it as written. The user's arguments are added without any
// replacement.
TEST(PosixStartMode, RowsStandBeforeTheUsersArgumentsWithTheJarsPathInPlace) {
    const std::vector<PlaceholderCase> cases = {
        {"rows and no user arguments", {}, {}, {}},
        {"rows first, then the user's arguments", {"r1", "r2"}, {"u1", "u2"},
         {"r1", "r2", "u1", "u2"}},
        {"the placeholder row becomes the jars path", {"$JARS_PATH$"}, {}, {"<jars>"}},
        {"two placeholder rows both become the jars path", {"$JARS_PATH$", "x", "$JARS_PATH$"},
         {}, {"<jars>", "x", "<jars>"}},
        {"a blank before the placeholder keeps the row", {" $JARS_PATH$"}, {}, {" $JARS_PATH$"}},
        {"a blank after the placeholder keeps the row", {"$JARS_PATH$ "}, {}, {"$JARS_PATH$ "}},
        {"the placeholder in lower case keeps the row", {"$jars_path$"}, {}, {"$jars_path$"}},
        {"the placeholder inside a row keeps the row", {"-D=$JARS_PATH$"}, {}, {"-D=$JARS_PATH$"}},
        {"the user's placeholder is not replaced", {}, {"$JARS_PATH$"}, {"$JARS_PATH$"}},
        {"an empty row is an empty argument", {"", "a b"}, {""}, {"", "a b", ""}},
        {"VM-selecting texts after the class are arguments", {"-server"}, {"-client"},
         {"-server", "-client"}},
    };
    for (const PlaceholderCase& c : cases) {
        SCOPED_TRACE(c.what);
        AppDir a = NewAppDir("rows");
        // Here the jars path is also the class path, so app.Main must be reachable from the
        // launcher's directory. A link is enough, and it is listed under its own name, app.jar.
        Symlink(JavaFixture("app.jar"), a.appDir + "/app.jar");
        std::vector<std::string> rows = {JdkHome(), "-cp", "$JARS_PATH$", "app.Main"};
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        WriteJpif(a.appDir + "/tool.jpif", rows);
        std::string jars = Join(a.appDir, {"app.jar"});
        std::vector<std::string> mainArgs;
        for (const std::string& arg : c.mainArgs) mainArgs.push_back(arg == "<jars>" ? jars : arg);
        ProcessResult result = Launch({a.tool, c.userArgs, {}, a.appDir});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(AppOutput(mainArgs, jars, "app.Main"), result.out);
        EXPECT_EQ("", result.err);
    }
}

// Replacement starts with the row after the selector. The placeholder has no slash, so the
// registry form of the message shows that the row was used as written.
TEST(PosixStartMode, FirstRowIsTheSelectorEvenWhenItIsThePlaceholder) {
    AppDir a = NewAppDir("selrow");
    WriteJpif(a.appDir + "/tool.jpif", {"$JARS_PATH$", "-cp", "$JARS_PATH$", "app.Main"});
    ProcessResult result = Launch({a.tool, {}, {}, a.appDir});
    // Replaced by the jars path it would hold '/' and be taken for a path.
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(NoRuntimeErr("$JARS_PATH$"), result.err);
}

TEST(PosixStartMode, JpifRowsWinOverAnAppendedJar) {
    AppDir a = NewAppDir("jpifandjar");
    // A jar is read from the directory at its end, so launcher bytes in front of it do not spoil
    // it. This file could therefore start as an embedded jar if the rows did not take precedence.
    WriteFile(a.tool, ReadFile(BuiltLauncher()) + ReadFile(JavaFixture("app.jar")));
    WriteJpif(a.appDir + "/tool.jpif", {JdkHome(), "-cp", JavaFixture("app.jar"), "app.Main", "r"});
    ProcessResult result = Launch({a.tool, {"u"}, {}, a.appDir});
    EXPECT_EQ(0, result.status);
    // Both parts tell the modes apart: "r" comes from a row, and the class path is the fixture
    // jar. An embedded start would show the launcher itself as class path and pass just "u".
    EXPECT_EQ(AppOutput({"r", "u"}, JavaFixture("app.jar"), "app.Main"), result.out);
    EXPECT_EQ("", result.err);
}

// In this mode options are not interpreted: -version, -Xmx64m, -cp and even -J-client all go to
// main in their order.
TEST(PosixStartMode, EmbeddedJarRunsWithTheUsersArgumentsUnchanged) {
    enum How { FullPath, DotSlash, RelativeFromParent, ThroughPath };
    struct Case {
        const char* what;
        How how;
        std::vector<std::string> args;
        bool commentJpif;  // a jpif file of comments only beside it
    };
    const std::vector<Case> cases = {
        {"started by its full path", FullPath, {"-Xmx64m", "-help", "a b"}, false},
        {"started as ./app", DotSlash, {"-Xmx64m", "a"}, false},
        {"started as jdk/bin/app from the test directory", RelativeFromParent,
         {"-version", "-server"}, false},
        {"started by its bare name through PATH", ThroughPath, {"-cp", "x", "-J-client"}, false},
        {"no arguments", FullPath, {}, false},
        {"a jpif file without rows does not stop it", FullPath, {"z"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = Real(NewTestDir("embedded"));
        // No row names a runtime in these cases, so the launcher is placed in the bin directory of
        // a JDK copy, where it can find one by its own location.
        std::string app = InstallLauncherInJdkCopy(dir, "app");
        WriteFile(app, ReadFile(BuiltLauncher()) + ReadFile(JavaFixture("app.jar")));
        // Sets the execute bits explicitly, since the file has just been rewritten and must start
        // whatever mode the writing left.
        ASSERT_EQ(0, chmod(app.c_str(), 0755));
        // Comments give no rows, so the launcher goes on to the appended jar; compare
        // JpifRowsWinOverAnAppendedJar, where rows exist.
        if (c.commentJpif) WriteFile(dir + "/jdk/bin/app.jpif", "# nothing here\n");
        ProcessResult result;
        switch (c.how) {
            case FullPath:
                result = Launch({app, c.args, {}, dir});
                break;
            case DotSlash:
                result = Launch({"./app", c.args, {}, dir + "/jdk/bin"});
                break;
            case RelativeFromParent:
                result = Launch({"jdk/bin/app", c.args, {}, dir});
                break;
            case ThroughPath:
                result = LaunchThroughPath("app", dir + "/jdk/bin", c.args, dir);
                break;
        }
        EXPECT_EQ(0, result.status);
        // Class path and command are both the launcher's full path, even when it was started as
        // ./app or by its bare name.
        EXPECT_EQ(AppOutput(c.args, app, app), result.out);
        EXPECT_EQ("", result.err);
    }
}

}  // namespace
