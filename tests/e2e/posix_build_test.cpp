// The built Linux launcher has its recorded plain size, and its own size is
// what tells a plain launcher from one with a jar appended.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "posix_rig.h"

TEST(PosixBuild, LauncherHasItsRecordedPlainSize) {
    struct stat status;
    ASSERT_EQ(0, stat(BuiltLauncher().c_str(), &status));
    EXPECT_EQ(RecordedPlainSize(), (long)status.st_size);
}

TEST(PosixBuild, PlainLauncherWithoutJpifEndsSilentlyWithStatus6) {
    std::string dir = NewTestDir("plain");
    std::string tool = InstallLauncher(dir);
    ProcessResult result = Launch({tool, {"-help"}, {}, dir, "", true});
    EXPECT_EQ(6, result.status);
    // Trace mode writes its banner, nothing else: no stage after the start
    // mode ran.
    EXPECT_EQ("----_JAVA_LAUNCHER_DEBUG----\n", result.out);
    EXPECT_EQ("", result.err);
}

TEST(PosixBuild, OneAppendedByteSwitchesToEmbeddedJarMode) {
    std::string dir = NewTestDir("appended");
    std::string tool = InstallLauncher(dir);
    WriteFile(tool, ReadFile(tool) + "x");
    ProcessResult result = Launch({tool, {}, {}, dir});
    // Embedded-jar mode goes on to look for a runtime; none is beside this
    // copy and there is no registry.
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ("Error opening registry key 'Software\\JavaSoft\\Java Runtime Environment'\n"
              "Error: could not find libjava.so\n" +
                  Box("Error: could not find Java 2 Runtime Environment."),
              result.err);
}
