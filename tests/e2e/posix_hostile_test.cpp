// The Linux launcher given hostile or broken inputs: binary jpif and jvm.cfg
// files, a jvm.cfg of megabytes, directories of thousands of jars, names
// outside ASCII, ten thousand arguments, an unreadable jpif file, an
// executable whose own file is gone or replaced while it starts, FIFOs and
// devices in place of files, files of a gigabyte. Each outcome is the one the launcher's
// reading rules give; the expected rows and warnings of binary files are
// computed from the same bytes by hostile_text.h.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "hostile_text.h"
#include "posix_rig.h"

namespace {

// The launcher at tool with app.jar appended to it.
void AppendAppJar(const std::string& tool) {
    WriteFile(tool, ReadFile(BuiltLauncher()) + ReadFile(JavaFixture("app.jar")));
    ASSERT_EQ(0, chmod(tool.c_str(), 0755));
}

// A jpif file beside the launcher at tool that runs app.Main with word.
void WriteAppJpif(const std::string& tool, const std::string& word) {
    WriteJpif(tool + ".jpif", {JdkHome(), "-cp", JavaFixture("app.jar"), "app.Main", word});
}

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
            AppendAppJar(tool);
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
            AppendAppJar(tool);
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

// The launcher is started from an open descriptor of its file after the
// file was removed (bash: exec 3<file; rm file; exec /proc/self/fd/3), so
// the kernel names it "<path> (deleted)": the mark is no part of its name
// (the image has no link left), so the jpif file beside its path is read;
// a jar appended to it is read from the running image, which no path names
// any more.
TEST(PosixHostile, ExecutableWhoseFileIsGoneIsStillItself) {
    struct DeletedCase {
        const char* what;
        bool appendedJar;
    };
    const std::vector<DeletedCase> cases = {
        {"the jpif file beside its path is read", false},
        {"its own jar runs from the running image", true},
    };
    for (const DeletedCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = Real(NewTestDir("hostiledeleted"));
        std::string tool = InstallLauncherInJdkCopy(dir, "app");
        if (c.appendedJar) {
            AppendAppJar(tool);
        } else {
            WriteAppJpif(tool, "own");
        }
        // A file under the kernel's name is not the one read.
        WriteJpif(tool + " (deleted).jpif", {JdkHome(), "-cp", JavaFixture("app.jar"), "app.Main", "r"});
        ProcessSpec run;
        run.argv = {"/bin/bash", "-c",
                    "exec 3<\"$0\" && rm -f \"$0\" && exec -a app /proc/self/fd/3 \"$@\"", tool, "u", "v"};
        run.clearEnv = true;
        run.setEnv = {{"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
        run.cwd = dir;
        ProcessResult result = RunProcess(run);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ("", result.err);
        if (c.appendedJar) {
            // The VM reads the jar as /proc/<pid>/exe, the only name it has.
            std::regex proc("/proc/[0-9]+/exe");
            std::smatch match;
            ASSERT_TRUE(std::regex_search(result.out, match, proc)) << result.out;
            EXPECT_EQ(AppOutput({"u", "v"}, match.str(), match.str()), result.out);
        } else {
            EXPECT_EQ(AppOutput({"own", "u", "v"}, JavaFixture("app.jar"), "app.Main"), result.out);
        }
    }
}

// ---- An executable replaced while it starts ------------------------------

// An update renames a new executable into the launcher's place while a
// launch starts (held before main by the preloaded holdlaunch library):
// the launch runs the version it started as, whole. The launcher still
// finds its jpif file by its path, and its appended jar reaches the VM by
// the running image's own name.
TEST(PosixHostile, ExecutableReplacedWhileItStartsRunsTheVersionItStartedAs) {
    if (LAUNCHER_SANITIZED) GTEST_SKIP() << "the sanitizers' run-time must come first in a process: no preload";
    struct ReplacedCase {
        const char* what;
        bool appendedJar;
    };
    const std::vector<ReplacedCase> cases = {
        {"jpif mode, replaced before main", false},
        {"embedded jar, replaced before main", true},
    };
    for (const ReplacedCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = Real(NewTestDir("hostilereplaced"));
        std::string tool = InstallLauncherInJdkCopy(dir, "app");
        if (c.appendedJar) {
            AppendAppJar(tool);
        } else {
            WriteAppJpif(tool, "old");
        }
        std::string hold = dir + "/hold";
        MakeDir(hold);
        std::string log = dir + "/launch.log";
        ProcessSpec run;
        run.argv = {tool, "u"};
        run.clearEnv = true;
        run.setEnv = {{"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}, {"LD_PRELOAD", HOLD_LIBRARY},
                      {"HOLD_AT", "start"}, {"HOLD_DIR", hold}, {"JPIF_LAUNCHER_LOG", log}};
        run.cwd = dir;
        std::string outPath = dir + "/out", errPath = dir + "/err";
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        pid_t pid = StartProcess(run, in, out, err);
        close(in);
        close(out);
        close(err);
        for (int i = 0; i < 3000 && access((hold + "/held").c_str(), F_OK) != 0; i++) usleep(10000);
        ASSERT_EQ(0, access((hold + "/held").c_str(), F_OK)) << "the launch never reached its hold";
        // The update: a new file renamed over the executable.
        WriteFile(tool + ".new", "#!/bin/sh\necho new\n");
        ASSERT_EQ(0, rename((tool + ".new").c_str(), tool.c_str()));
        WriteFile(hold + "/go", "");
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        EXPECT_EQ(0, DecodeWaitStatus(status)) << ReadFile(errPath);
        EXPECT_EQ("", ReadFile(errPath));
        std::string logText = ReadFile(log);
        if (c.appendedJar) {
            std::string image = "/proc/" + std::to_string(pid) + "/exe";
            EXPECT_EQ(AppOutput({"u"}, image, image), ReadFile(outPath));
            EXPECT_NE(std::string::npos, logText.find("ms the executable at " + tool +
                                                      " is no longer the running image: the VM reads the jar "
                                                      "from " + image + "\n"))
                << logText;
        } else {
            EXPECT_EQ(AppOutput({"old", "u"}, JavaFixture("app.jar"), "app.Main"), ReadFile(outPath));
            EXPECT_NE(std::string::npos, logText.find("ms jpif file " + tool + ".jpif: opened\n")) << logText;
        }
    }
}

// ---- Files that are not files --------------------------------------------

// Where the launcher reads a file whole, a FIFO (which has no writer) and
// a device are refused at once instead of holding the launch: each ends as
// an unreadable file of its kind does (a launch that hangs ends at the
// runner's time limit, with a status of its own).
TEST(PosixHostile, FifosAndDevicesInPlaceOfFilesEndAtOnce) {
    enum Kind { fifo, device };
    struct NotFileCase {
        const char* what;
        const char* place;  // jpif, argfile, release, jvmcfg, candidate, log
        Kind kind;
    };
    const std::vector<NotFileCase> cases = {
        {"first jpif name a FIFO: the second name is read", "jpif", fifo},
        {"first jpif name /dev/zero: the second name is read", "jpif", device},
        {"argument file a FIFO", "argfile", fifo},
        {"argument file /dev/zero", "argfile", device},
        {"the runtime's release a FIFO: a runtime without one", "release", fifo},
        {"lib/jvm.cfg a FIFO", "jvmcfg", fifo},
        {"lib/jvm.cfg /dev/zero", "jvmcfg", device},
        {"a version-search candidate's release a FIFO: no candidate", "candidate", fifo},
        {"the launch log a FIFO: no log", "log", fifo},
        {"the launch log /dev/null: no log", "log", device},
    };
    for (const NotFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = Real(NewTestDir("hostilenotfile"));
        std::string place = c.place;
        std::string special = dir + "/special";
        if (c.kind == fifo)
            ASSERT_EQ(0, mkfifo(special.c_str(), 0644));
        else
            Symlink(place == "log" ? "/dev/null" : "/dev/zero", special);
        AppDir a = NewAppDir("hostilenotfile", "app", "tool");
        std::string home = dir + "/jdk";
        MakeJdkCopy(home, JdkHome());
        std::vector<std::string> rows = {home, "-cp", JavaFixture("app.jar"), "app.Main", "x"};
        std::vector<std::pair<std::string, std::string>> env;
        int status = 0;
        std::string out = AppOutput({"x"}, JavaFixture("app.jar"), "app.Main"), err;
        if (place == "jpif") {
            Symlink(special, a.appDir + "/tool.jpif");
            WriteJpif(a.appDir + "/too.jpif", rows);
        } else if (place == "argfile") {
            WriteJpif(a.appDir + "/tool.jpif", {home, "@" + special, "app.Main"});
            status = 1;
            out = "";
            err = Box("Error: could not open `" + special + "'");
        } else if (place == "release") {
            unlink((home + "/release").c_str());
            Symlink(special, home + "/release");
            WriteJpif(a.appDir + "/tool.jpif", rows);
        } else if (place == "jvmcfg") {
            unlink((home + "/lib").c_str());
            MakeDir(home + "/lib");
            for (const char* entry : {"libjava.so", "server", "modules", "jrt-fs.jar"})
                Symlink(JdkHome() + "/lib/" + entry, home + "/lib/" + entry);
            Symlink(special, home + "/lib/jvm.cfg");
            WriteJpif(a.appDir + "/tool.jpif", rows);
            status = 1;
            out = "";
            err = Box("Error: could not open `" + home + "/lib/jvm.cfg'");
        } else if (place == "candidate") {
            std::string root = dir + "/runtimes";
            MakeDir(root);
            MakeJdkCopy(root + "/a-fifo", JdkHome());
            unlink((root + "/a-fifo/release").c_str());
            Symlink(special, root + "/a-fifo/release");
            MakeJdkCopy(root + "/b-good", JdkHome());
            WriteJpif(a.appDir + "/tool.jpif", {"17+", "-cp", JavaFixture("app.jar"), "app.Main", "x"});
            env.push_back({"_JAVA_LAUNCHER_RUNTIMES_DIR", root});
        } else {
            WriteJpif(a.appDir + "/tool.jpif", rows);
            env.push_back({"JPIF_LAUNCHER_LOG", special});
        }
        LaunchSpec spec = {a.tool, {}, env, a.appDir};
        ProcessResult result = Launch(spec);
        EXPECT_EQ(status, result.status) << result.err;
        EXPECT_EQ(out, result.out);
        EXPECT_EQ(err, result.err);
    }
}

// A jpif file and a jvm.cfg of a gigabyte (sparse: no disk used) are read
// no further than their limits, 1 MiB and 16 MiB, in an address space far
// smaller than either file.
TEST(PosixHostile, GigabyteFilesAreReadNoFurtherThanTheirLimits) {
    if (LAUNCHER_SANITIZED) GTEST_SKIP() << "the sanitizers' shadow memory needs an address space without a limit";
    const off_t gigabyte = (off_t)1 << 30;
    struct LargeCase {
        const char* what;
        bool jvmCfg;  // else the jpif file
        int status;
        std::string err;
        std::string logged;
    };
    std::string dir = Real(NewTestDir("hostilelarge"));
    // The runtime lies beside the launcher's directory, not at its home.
    std::string home = MakeRuntimeHome(dir + "/rt", "");
    const std::vector<LargeCase> cases = {
        {"a jpif file of 1 GB of NUL bytes: one empty row 1", false, 2,
         kNoRegistry + Box("Error: could not find Java 2 Runtime Environment."),
         "jpif file <D>/app/tool.jpif is longer than 1 MiB: only its first 1 MiB are read"},
        {"a jvm.cfg of 1 GB of NUL bytes: one row without a VM", true, 1,
         "Warning: no leading - on line 1 of `<D>/rt/lib/jvm.cfg'\n"
         "Warning: missing VM type on line 1 of `<D>/rt/lib/jvm.cfg'\n" +
             Box("Error: no known VMs. (check for corrupt jvm.cfg file)"),
         "jvm.cfg <D>/rt/lib/jvm.cfg is longer than 16 MiB: only its first 16 MiB are read"},
    };
    for (const LargeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string app = dir + "/app";
        RemoveTree(app);
        MakeDir(app);
        std::string tool = InstallLauncher(app);
        std::string large = c.jvmCfg ? home + "/lib/jvm.cfg" : app + "/tool.jpif";
        if (c.jvmCfg) WriteJpif(app + "/tool.jpif", {home, "app.Main"});
        int fd = open(large.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, ftruncate(fd, gigabyte));
        close(fd);
        LaunchSpec spec = {tool, {}, {{"JPIF_LAUNCHER_LOG", dir + "/launch.log"}}, app};
        spec.addressSpaceLimit = 256ul << 20;
        ProcessResult result = Launch(spec);
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(FillMarks(c.err, {{"<D>", dir}}), result.err);
        EXPECT_NE(std::string::npos, ReadFile(dir + "/launch.log").find(FillMarks(c.logged, {{"<D>", dir}}) + "\n"));
        unlink(large.c_str());
        unlink((dir + "/launch.log").c_str());
    }
}

}  // namespace
