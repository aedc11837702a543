// The Linux launcher given hostile or broken inputs: binary jpif and jvm.cfg
// files, a jvm.cfg of megabytes, directories of thousands of jars, names
// outside ASCII, ten thousand arguments, an unreadable jpif file and an
// executable whose own file is gone. Each outcome is the one the launcher's
// reading rules give; the expected rows and warnings of binary files are
// computed from the same bytes by hostile_text.h.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostile_text.h"
#include "posix_rig.h"

namespace {

const char kFatal[] = "Fatal exception occurred.  Program will exit.";


// The part of a traced launch's output that the VM configuration reader
// wrote: from its first row echo through its timing line.
std::string VmConfigTrace(const std::string& out) {
    size_t start = out.find("jvm.cfg[");
    size_t end = out.find("micro seconds to parse jvm.cfg\n");
    if (start == std::string::npos || end == std::string::npos || end < start) return "<none>";
    return MaskTimings(out.substr(start, end - start + 31));
}

std::string JarsPath(const std::string& dir, std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string path = dir + "/patch.jar";
    for (const std::string& name : names) path += ":" + dir + "/" + name;
    return path;
}

// ---- Binary jpif files ----------------------------------------------------

struct JpifBytesCase {
    const char* what;
    std::string bytes;  // after a first row "/nowhere" (a selector that finds no runtime)
};

TEST(PosixHostile, BinaryJpifFileGivesTheRowsItsBytesMake) {
    const std::vector<JpifBytesCase> cases = {
        {"line ends, CR, NUL, '#' and random bytes, no 0x1A: over 100 rows",
         hostile::HostileBytes(1, 6000, false, false)},
        {"20,000 such bytes", hostile::HostileBytes(2, 20000, false, false)},
        {"with 0x1A somewhere: the file ends there", hostile::HostileBytes(3, 20000, true, false)},
        {"uniformly random bytes",
         [] {
             std::mt19937 random(4);
             std::string bytes;
             for (int i = 0; i < 100000; i++) bytes += (char)(random() & 0xff);
             return bytes;
         }()},
        {"NUL bytes only", std::string(5000, '\0')},
        {"a row of NUL bytes then rows", std::string(3000, '\0') + "\nnext\n\0\n#\0\nlast"},
    };
    for (const JpifBytesCase& c : cases) {
        SCOPED_TRACE(c.what);
        AppDir a = NewAppDir("hostilejpif");
        std::string bytes = "/nowhere\n" + c.bytes;
        WriteFile(a.appDir + "/tool.jpif", bytes);
        bool overLimit = false;
        std::vector<std::string> rows = hostile::JpifRows(bytes, &overLimit);
        ASSERT_EQ("/nowhere", rows[0]);
        ProcessResult result = Launch({a.tool, {}, {}, a.appDir, "", true});
        EXPECT_EQ(2, result.status);
        EXPECT_EQ(JpifTrace(rows), MaskTimings(result.out));
        std::string warning =
            overLimit ? "Warning: can't read more than 100 entries from\n`" + a.appDir + "/tool.jpif'\n"
                      : "";
        EXPECT_EQ(warning + "Error: could not find /nowhere/lib/libjava.so\n" +
                      Box("Error: could not find Java 2 Runtime Environment."),
                  result.err);
    }
}

// ---- Hostile jvm.cfg files ------------------------------------------------

struct VmConfigCase {
    const char* what;
    std::string bytes;  // after a first row "-server KNOWN", the default VM
};

// Each file is read whole, its warnings and row echoes as the rules give
// them, and the default VM then runs app.Main.
TEST(PosixHostile, HostileVmConfigFileIsReadWholeAndTheDefaultVmRuns) {
    const std::vector<VmConfigCase> cases = {
        {"binary rows with keywords, blanks, CR, NUL", hostile::HostileBytes(11, 8000, false, true)},
        {"binary rows with 0x1A somewhere", hostile::HostileBytes(16, 8000, true, true)},
        {"random bytes with keywords, long rows", hostile::HostileBytes(13, 30000, false, true)},
        {"200,000 entries (3.4 MB)", hostile::ManyVmRows(200000, "\n")},
        {"one name of 4 MB", "-" + std::string(4 << 20, 'n') + " KNOWN\n-last KNOWN\n"},
        {"a row of 4 MB after its keyword", "-long KNOWN" + std::string(4 << 20, ' ') + "x\n"},
        {"100,000 empty lines", std::string(100000, '\n') + "-last KNOWN"},
    };
    for (const VmConfigCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = Real(NewTestDir("hostilecfg"));
        std::string bytes = "-server KNOWN\n" + c.bytes;
        std::string home = MakeRuntimeHome(dir + "/jre", bytes);
        std::string tool = InstallLauncher(dir);
        WriteJpif(dir + "/tool.jpif", {home, "-cp", JavaFixture("app.jar"), "app.Main", "x"});
        hostile::VmConfigReading expected = hostile::ReadVmConfig(bytes, home + "/lib/jvm.cfg");
        ASSERT_GE(expected.entries, 1);
        ProcessResult result = Launch({tool, {}, {}, dir, "", true});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(expected.echo + "N micro seconds to parse jvm.cfg\n", VmConfigTrace(result.out));
        std::string app = AppOutput({"x"}, JavaFixture("app.jar"), "app.Main");
        ASSERT_GE(result.out.size(), app.size());
        EXPECT_EQ(app, result.out.substr(result.out.size() - app.size()));
        EXPECT_EQ(expected.warnings, result.err);
    }
}

// ---- Many jars and names outside ASCII ----------------------------------

struct JarsCase {
    const char* what;
    std::string sub, exe, jpif;     // launcher directory, its file name, the jpif file read
    std::vector<std::string> jars;  // empty jar files made beside it
    int generated;                  // and this many more, lib00000.jar, ...
    bool appJarBeside;              // a copy of app.jar as "äpp.jar", the class path $JARS_PATH$
};

TEST(PosixHostile, JarsPathHoldsEveryJarWhateverTheirNumberOrBytes) {
    const std::vector<JarsCase> cases = {
        {"20,000 jars", "app", "tool", "tool.jpif", {}, 20000, false},
        {"UTF-8 directory, launcher and jar names", "d\xc3\xa9j\xc3\xa0 \xe6\x97\xa5",
         "t\xc3\xb6\xc3\xb6l", "t\xc3\xb6\xc3\xb6l.jpif",
         {"\xc3\xbc.jar", "\xe6\x97\xa5\xe6\x9c\xac.jar", "a b.jar", "Z.jar"}, 0, true},
        {"second name cut inside a UTF-8 character", "app", "tool\xc3\xa9", "tool\xc3.jpif",
         {"b.jar"}, 0, false},
    };
    for (const JarsCase& c : cases) {
        SCOPED_TRACE(c.what);
        AppDir a = NewAppDir("hostilejars", c.sub, c.exe);
        std::vector<std::string> names = c.jars;
        for (int i = 0; i < c.generated; i++) {
            char name[32];
            snprintf(name, sizeof name, "lib%05d.jar", i);
            names.push_back(name);
        }
        for (const std::string& name : names) WriteFile(a.appDir + "/" + name, "");
        std::string classPath = JavaFixture("app.jar");
        if (c.appJarBeside) {
            names.push_back("\xc3\xa4pp.jar");
            CopyFile(JavaFixture("app.jar"), a.appDir + "/\xc3\xa4pp.jar", 0644);
            classPath = "$JARS_PATH$";
        }
        WriteJpif(a.appDir + "/" + c.jpif, {JdkHome(), "-cp", classPath, "app.Main", "$JARS_PATH$"});
        std::string jars = JarsPath(a.appDir, names);
        ASSERT_GT(jars.size(), c.generated > 0 ? 20000u : 0u);
        ProcessResult result = Launch({a.tool, {}, {}, a.appDir});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(AppOutput({jars}, c.appJarBeside ? jars : classPath, "app.Main"), result.out);
        EXPECT_EQ("", result.err);
    }
}

// ---- Ten thousand arguments ---------------------------------------------

struct ManyArgsCase {
    const char* what;
    bool embedded;   // a jar appended to a launcher in a JDK copy; else jpif rows name the class
    int vmOptions;   // -Dp<i>=<i> typed before -cp app.jar app.Main (jpif mode only)
    int appArgs;
};

TEST(PosixHostile, TenThousandArgumentsAllReachMain) {
    const std::vector<ManyArgsCase> cases = {
        {"jpif mode, 10,000 application arguments", false, 0, 10000},
        {"embedded-jar mode, 10,000 application arguments", true, 0, 10000},
        {"10,000 VM options before the class", false, 10000, 1},
    };
    for (const ManyArgsCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = Real(NewTestDir("hostileargs"));
        std::vector<std::string> args, appArgs;
        for (int i = 0; i < c.vmOptions; i++)
            args.push_back("-Dp" + std::to_string(i) + "=" + std::to_string(i));
        for (int i = 0; i < c.appArgs; i++) appArgs.push_back("a" + std::to_string(i));
        std::string tool, expected;
        if (c.embedded) {
            tool = InstallLauncherInJdkCopy(dir, "app");
            WriteFile(tool, ReadFile(BuiltLauncher()) + ReadFile(JavaFixture("app.jar")));
            ASSERT_EQ(0, chmod(tool.c_str(), 0755));
            expected = AppOutput(appArgs, tool, tool);
        } else {
            tool = InstallLauncher(dir);
            WriteJpif(dir + "/tool.jpif", {JdkHome()});
            args.insert(args.end(), {"-cp", JavaFixture("app.jar"), "app.Main"});
            expected = AppOutput(appArgs, JavaFixture("app.jar"), "app.Main");
        }
        args.insert(args.end(), appArgs.begin(), appArgs.end());
        ProcessResult result = Launch({tool, args, {}, dir});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(expected, result.out);
        EXPECT_EQ("", result.err);
    }
}

// ---- A jpif file that cannot be read ------------------------------------

struct UnreadableCase {
    const char* what;
    bool appendedJar;  // the launcher carries app.jar
};

// Mode 000 makes the file fail to open, which counts as no jpif file: the
// size test decides.
TEST(PosixHostile, UnreadableJpifFileCountsAsNone) {
    const std::vector<UnreadableCase> cases = {
        {"plain launcher: nothing to run, status 6", false},
        {"appended jar: embedded-jar mode", true},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = Real(NewTestDir("hostileunread"));
        std::string tool = InstallLauncherInJdkCopy(dir, "app");
        if (c.appendedJar) {
            WriteFile(tool, ReadFile(BuiltLauncher()) + ReadFile(JavaFixture("app.jar")));
            ASSERT_EQ(0, chmod(tool.c_str(), 0755));
        }
        std::string jpif = dir + "/jdk/bin/app.jpif";
        WriteJpif(jpif, {JdkHome(), "-cp", JavaFixture("app.jar"), "app.Main", "from jpif"});
        ASSERT_EQ(0, chmod(jpif.c_str(), 0));
        int probe = open(jpif.c_str(), O_RDONLY);
        if (probe >= 0) {
            close(probe);
            GTEST_SKIP() << "running with privileges that read a file of mode 000 (root), so no "
                            "jpif file can be made unreadable";
        }
        ProcessResult result = Launch({tool, {"u"}, {}, dir});
        if (c.appendedJar) {
            EXPECT_EQ(0, result.status);
            EXPECT_EQ(AppOutput({"u"}, tool, tool), result.out);
            EXPECT_EQ("", result.err);
        } else {
            EXPECT_EQ(6, result.status);
            EXPECT_EQ("", result.out);
            EXPECT_EQ("", result.err);
        }
    }
}

// ---- An executable whose own file is gone -------------------------------

struct DeletedCase {
    const char* what;
    bool jarUnderReportedName;   // app.jar at "<exe> (deleted)"
    bool jpifUnderReportedName;  // a jpif file "<exe> (deleted).jpif"
};

// The launcher is started from an open descriptor of its file after the
// file was removed (bash: exec 3<file; rm file; exec /proc/self/fd/3), so
// the host reports its path as "<path> (deleted)", a name no file has: its
// size cannot be taken, which counts as an appended jar, and that name is
// the jar. The jpif names are formed from the reported path too.
TEST(PosixHostile, ExecutableWhoseFileIsGoneRunsInEmbeddedJarMode) {
    const std::vector<DeletedCase> cases = {
        {"nothing under the reported name: the jar cannot be opened", false, false},
        {"a jar under the reported name is run", true, false},
        {"a jpif file named after the reported path is read", false, true},
    };
    for (const DeletedCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = Real(NewTestDir("hostiledeleted"));
        std::string tool = InstallLauncherInJdkCopy(dir, "app");
        std::string reported = tool + " (deleted)";
        // A jpif file under the executable's own name is not the one read.
        WriteJpif(tool + ".jpif", {JdkHome(), "-cp", JavaFixture("app.jar"), "app.Main", "own"});
        if (c.jarUnderReportedName) CopyFile(JavaFixture("app.jar"), reported, 0644);
        if (c.jpifUnderReportedName)
            WriteJpif(reported + ".jpif", {JdkHome(), "-cp", JavaFixture("app.jar"), "app.Main", "r"});
        ProcessSpec run;
        run.argv = {"/bin/bash", "-c",
                    "exec 3<\"$0\" && rm -f \"$0\" && exec -a app /proc/self/fd/3 \"$@\"", tool, "u",
                    "v"};
        run.clearEnv = true;
        run.setEnv = {{"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
        run.cwd = dir;
        ProcessResult result = RunProcess(run);
        if (c.jpifUnderReportedName) {
            EXPECT_EQ(0, result.status);
            EXPECT_EQ(AppOutput({"r", "u", "v"}, JavaFixture("app.jar"), "app.Main"), result.out);
            EXPECT_EQ("", result.err);
        } else if (c.jarUnderReportedName) {
            EXPECT_EQ(0, result.status);
            EXPECT_EQ(AppOutput({"u", "v"}, reported, reported), result.out);
            EXPECT_EQ("", result.err);
        } else {
            EXPECT_EQ(1, result.status);
            EXPECT_EQ("", result.out);
            std::string described = "Exception in thread \"main\" java.nio.file.NoSuchFileException: " +
                                    reported + "\n";
            EXPECT_EQ(described, result.err.substr(0, described.size()));
            std::string box = Box(kFatal);
            ASSERT_GE(result.err.size(), box.size());
            EXPECT_EQ(box, result.err.substr(result.err.size() - box.size()));
            EXPECT_EQ(result.err.find("Java Virtual Machine Launcher: "), result.err.size() - box.size());
        }
    }
}

}  // namespace
