// The Windows launcher is a windowed 32-bit executable of its recorded plain
// size, and one appended byte switches it to embedded-jar mode.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "wine_launch.h"

TEST(WineBuild, LauncherIsAPe32OfItsPlainSizeImportingOnlySystemDlls) {
    struct stat status;
    ASSERT_EQ(0, stat(BuiltWinLauncher().c_str(), &status));
    EXPECT_EQ(73728, RecordedWinPlainSize());
    EXPECT_EQ(RecordedWinPlainSize(), (long)status.st_size);

    ProcessSpec file;
    file.argv = {"file", "-b", BuiltWinLauncher()};
    file.searchPath = true;
    // The console variant differs from the windowed launcher in its subsystem
    // alone.
    std::string expected = WinLauncherVariant() == "launcher-console"
                               ? "PE32 executable (console) Intel 80386"
                               : "PE32 executable (GUI) Intel 80386";
    EXPECT_EQ(expected, RunProcess(file).out.substr(0, expected.size()));

    ProcessSpec objdump;
    objdump.argv = {"i686-w64-mingw32-objdump", "-p", BuiltWinLauncher()};
    objdump.searchPath = true;
    std::string headers = RunProcess(objdump).out;
    std::vector<std::string> dlls;
    for (size_t at = headers.find("DLL Name: "); at != std::string::npos;
         at = headers.find("DLL Name: ", at + 1)) {
        size_t start = at + 10;
        dlls.push_back(headers.substr(start, headers.find('\n', start) - start));
    }
    std::sort(dlls.begin(), dlls.end());
    EXPECT_EQ((std::vector<std::string>{"ADVAPI32.dll", "KERNEL32.dll", "USER32.dll", "msvcrt.dll"}),
              dlls);
}

TEST(WineBuild, PlainLauncherWithoutJpifEndsSilentlyWithStatus6) {
    std::string dir = NewWinTestDir("plain");
    std::string tool = InstallWinLauncher(dir);
    WineResult result = WinLaunch({tool, {"-help"}, {}, dir, true});
    EXPECT_EQ(6, result.status);
    EXPECT_EQ(Crlf("----_JAVA_LAUNCHER_DEBUG----\n"), result.out);
    EXPECT_EQ("", result.err);
    EXPECT_TRUE(result.boxes.empty());
}

TEST(WineBuild, OneAppendedByteSwitchesToEmbeddedJarMode) {
    std::string dir = NewWinTestDir("appended");
    std::string tool = InstallWinLauncher(dir);
    WriteFile(tool, ReadFile(tool) + "x");
    ClearRegisteredRuntime();
    WineResult result = WinLaunch({tool, {}, {}, dir});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(Crlf("Error opening registry key 'Software\\JavaSoft\\Java Runtime Environment'\n"
                   "Error: could not find java.dll\n"),
              result.err);
    HasOnlyBox(result, "Error: could not find Java 2 Runtime Environment.");
}

TEST(WineBuild, VersionRecordAndIconReadBackThroughTheSystem) {
    WineSpec read;
    read.program = ResReadTool();
    read.args = {WinePath(BuiltWinLauncher())};
    read.relay = false;
    WineResult result = RunWine(read);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(Crlf("fixed=1.0.0.0 type=1\n"
                   "FileDescription=Java application launcher\n"
                   "FileVersion=1.0.0.0\n"
                   "ProductName=Jpif Java Launcher\n"
                   "ProductVersion=1.0.0.0\n"
                   "OriginalFilename=launcher.exe\n"
                   "icons=2 16x16/32bpp/ok 32x32/32bpp/ok\n"),
              result.out);
}
