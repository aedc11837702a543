// A jar appended to the Linux launcher (cat launcher app.jar > app) finds
// the runtime its main class needs by itself: the class file's major
// version asks for a least version, as a jpif row "N+" does, when nothing
// around the executable runs it. A jar whose class cannot be read, or is
// of Java 1.4, keeps the old road: the registry's messages and status 2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "../support/zipwriter.h"
#include "posix_rig.h"

namespace {

// app.Main's class file as compiled (for Java 17), its major version set
// to major.
std::string MainClassOfVersion(int major) {
    std::string bytes = ReadFile(JavaFixture("classes/app/Main.class"));
    bytes[6] = (char)(major >> 8);
    bytes[7] = (char)major;
    return bytes;
}

// A launcher at dir/app/app with a jar appended whose manifest names
// mainClass and which holds app/Main.class of major.
std::string AppendedJarLauncher(const std::string& dir, const std::string& mainClass, int major) {
    MakeDir(dir + "/app");
    std::string manifest = "Manifest-Version: 1.0\r\n";
    if (!mainClass.empty()) manifest += "Main-Class: " + mainClass + "\r\n";
    std::vector<ZipEntry> entries = {{"META-INF/MANIFEST.MF", manifest}, {"app/Main.class", MainClassOfVersion(major)}};
    std::string tool = dir + "/app/app";
    WriteFile(tool, ReadFile(BuiltLauncher()) + BuildZip(entries).bytes);
    chmod(tool.c_str(), 0755);
    return tool;
}

}  // namespace

TEST(PosixJarRuntime, TheMainClassesVersionFindsItsRuntime) {
    struct Case {
        const char* what;
        int major;
        bool withTemurin;     // a copy of Temurin 25 among the installed runtimes, beside JDK 17's
        bool javaHome;        // JAVA_HOME names JDK 17
        const char* chosen;   // "jdk17", "temurin": the runtime that runs it; NULL: none qualifies
    };
    bool haveTemurin = !Temurin25Home().empty();
    const std::vector<Case> cases = {
        {"compiled for 17: the newest of 17 and later", 61, true, false, "temurin"},
        {"compiled for 17, only JDK 17", 61, false, false, "jdk17"},
        {"compiled for 17: JAVA_HOME first when it qualifies", 61, true, true, "jdk17"},
        {"compiled for 25: Temurin 25 only", 69, true, true, "temurin"},
        {"compiled for 25 with only JDK 17: refused", 69, false, true, nullptr},
        {"compiled for 8: any of them, the newest", 52, true, false, "temurin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.withTemurin && !haveTemurin) {
            std::cout << "Temurin 25 is not installed on this machine: case left out\n";
            continue;
        }
        std::string dir = Real(NewTestDir("jarruntime"));
        std::string root = dir + "/runtimes";
        MakeDir(root);
        MakeJdkCopy(root + "/jdk17", JdkHome());
        if (c.withTemurin) MakeJdkCopy(root + "/temurin", Temurin25Home());
        std::string tool = AppendedJarLauncher(dir, "app.Main", c.major);
        std::vector<std::pair<std::string, std::string>> env = {{"_JAVA_LAUNCHER_RUNTIMES_DIR", root}};
        if (c.javaHome) env.push_back({"JAVA_HOME", root + "/jdk17"});
        ProcessResult traced = Launch({tool, {"a"}, env, dir, "", true});
        ProcessResult result = Launch({tool, {"a"}, env, dir});
        if (c.chosen != nullptr) {
            EXPECT_EQ(0, result.status) << result.err;
            EXPECT_EQ("", result.err) << "a launch that runs shows no error";
            EXPECT_EQ(AppOutput({"a"}, tool, tool), result.out);
            EXPECT_EQ(root + "/" + c.chosen, ChosenHome(traced.out));
        } else {
            std::string version = ReleaseValue(root + "/jdk17", "JAVA_VERSION");
            std::string refused = "Java runtime refused: JAVA_HOME -> " + root + "/jdk17, version " + version +
                                  ": too old\n" + "Java runtime refused: " + root + "/jdk17, version " + version +
                                  ": too old\n";
            EXPECT_EQ(2, result.status);
            EXPECT_EQ("", result.out);
            EXPECT_EQ(kNoRegistry + refused + Box("Error: could not find a Java runtime of version 25 or later."),
                      result.err);
        }
    }
}

// A jar the launcher cannot tell the version of, or one of Java 1.4 and
// earlier, ends as it always has without a runtime of 1.4.
TEST(PosixJarRuntime, AJarOfNoKnownVersionKeepsTheOldRoad) {
    struct Case {
        const char* what;
        std::string mainClass;
        int major;
    } cases[] = {
        {"a main class that is missing", "app.Missing", 61},
        {"no Main-Class", "", 61},
        {"a class of Java 1.4 (48)", "app.Main", 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = Real(NewTestDir("jarruntime-old"));
        std::string root = dir + "/runtimes";
        MakeDir(root);
        MakeJdkCopy(root + "/jdk17", JdkHome());
        std::string tool = AppendedJarLauncher(dir, c.mainClass, c.major);
        ProcessResult result = Launch({tool, {"a"}, {{"_JAVA_LAUNCHER_RUNTIMES_DIR", root}, {"JAVA_HOME", JdkHome()}}, dir});
        EXPECT_EQ(2, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ(kNoRegistry + Box("Error: could not find Java 2 Runtime Environment."), result.err);
    }
}

// A jar of 3 GiB (the low 32 bits of its size at 2^31 and more), its
// directory after a hole of the file, and one of more entries than the end
// record counts (a ZIP64 end record), each appended to the launcher: both
// keep their manifest's Add-Opens and their main class's version, as the
// jar that holds only the probe does.
TEST(PosixJarRuntime, AJarOfAnySizeOrEntryCountKeepsItsManifestAndVersion) {
    const std::vector<ZipEntry> probe = {
        {"META-INF/MANIFEST.MF",
         "Manifest-Version: 1.0\r\nMain-Class: probe.Probe\r\nAdd-Opens: java.base/java.lang java.base/java.util\r\n\r\n"},
        {"probe/Probe.class", ReadFile(JavaFixture("probe-classes/probe/Probe.class"))}};
    std::vector<ZipEntry> many = probe;
    for (int i = 0; i < 70000; i++) many.push_back({"filler/" + std::to_string(i), "", 0});
    struct Case {
        const char* what;
        const std::vector<ZipEntry>* entries;
        bool zip64;     // offsets counting the launcher as well, as zip -A writes them: the VM's own reader
                        // finds a ZIP64 end record only so
        uint64_t hole;  // bytes left as a hole before the central directory
    } cases[] = {
        {"the probe alone", &probe, false, 0},
        {"3 GiB, the directory after a hole", &probe, false, 3ull << 30},
        {"70002 entries: a ZIP64 end record", &many, true, 0},
    };
    const std::string launcher = ReadFile(BuiltLauncher());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = Real(NewTestDir("jarruntime-large"));
        std::string root = dir + "/runtimes";
        MakeDir(root);
        MakeJdkCopy(root + "/jdk17", JdkHome());
        MakeDir(dir + "/app");
        std::string tool = dir + "/app/app";
        ZipOptions options;
        options.prefix = launcher;
        options.zip64 = c.zip64;
        options.offsetsCountPrefix = c.zip64;
        const ZipLayout jar = BuildZip(*c.entries, options);
        WriteZipWithHole(tool, jar, c.zip64 ? 0 : launcher.size(), c.hole);
        chmod(tool.c_str(), 0755);
        struct stat status;
        ASSERT_EQ(0, stat(tool.c_str(), &status));
        if (c.hole != 0) {
            EXPECT_GE((uint64_t)status.st_size & 0xFFFFFFFFu, 1ull << 31);
        }
        std::string log = dir + "/launch.log";
        ProcessResult result =
            Launch({tool, {"z"}, {{"_JAVA_LAUNCHER_RUNTIMES_DIR", root}, {"JPIF_LAUNCHER_LOG", log}}, dir});
        unlink(tool.c_str());
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ("", result.err);
        EXPECT_EQ("opens java.lang=yes\nprobe.prop=null\nmodule=null\nargs=z\n", result.out);
        std::string logged = ReadFile(log);
        for (const char* line : {"main class probe.Probe of the jar: class file version 61\n",
                                 "runtime selector 17+: a least version, the jar's main class needs Java 17\n",
                                 "VM option 2: --add-opens=java.base/java.lang=ALL-UNNAMED\n",
                                 "VM option 3: --add-opens=java.base/java.util=ALL-UNNAMED\n"}) {
            EXPECT_NE(std::string::npos, logged.find(line)) << line << logged;
        }
    }
}
