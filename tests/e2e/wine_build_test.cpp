// The Windows launcher is a windowed executable (32-bit or 64-bit) of its
// recorded plain size, and one appended byte switches it to embedded-jar mode.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "wine_launch.h"

// What each of the four executables is: the file type `file` names, the
// plain size recorded for it and the objdump of its toolchain.
struct BuildCase {
    std::string arch, variant;
    long plainSize;
    std::string fileType, objdump;
};

const BuildCase* BuildUnderTest() {
    // The console variant differs from the windowed launcher in its subsystem
    // and in writing its messages to stderr (wine_console_test.cpp).
    static const std::vector<BuildCase> cases = {
        {"win32", "launcher", 163840, "PE32 executable (GUI) Intel 80386", "i686-w64-mingw32-objdump"},
        {"win32", "launcher-console", 163840, "PE32 executable (console) Intel 80386",
         "i686-w64-mingw32-objdump"},
        {"win64", "launcher", 163840, "PE32+ executable (GUI) x86-64", "x86_64-w64-mingw32-objdump"},
        {"win64", "launcher-console", 163840, "PE32+ executable (console) x86-64",
         "x86_64-w64-mingw32-objdump"},
    };
    for (const BuildCase& c : cases)
        if (c.arch == WinLauncherArch() && c.variant == WinLauncherVariant()) return &c;
    return nullptr;
}

TEST(WineBuild, LauncherIsAPe32OfItsPlainSizeImportingOnlySystemDlls) {
    const BuildCase* build = BuildUnderTest();
    ASSERT_NE(nullptr, build) << WinLauncherArch() << " " << WinLauncherVariant();
    struct stat status;
    ASSERT_EQ(0, stat(BuiltWinLauncher().c_str(), &status));
    EXPECT_EQ(build->plainSize, RecordedWinPlainSize());
    EXPECT_EQ(RecordedWinPlainSize(), (long)status.st_size);

    ProcessSpec file;
    file.argv = {"file", "-b", BuiltWinLauncher()};
    file.searchPath = true;
    const std::string& expected = build->fileType;
    EXPECT_EQ(expected, RunProcess(file).out.substr(0, expected.size()));

    ProcessSpec objdump;
    objdump.argv = {build->objdump, "-p", BuiltWinLauncher()};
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
    WineResult result = ResRead({WinePath(BuiltWinLauncher())});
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

// The application manifest, as the system's resource functions read it from
// the executable: byte for byte the source file, and in it each element
// the launcher relies on.
TEST(WineBuild, ManifestReadBackThroughTheSystem) {
    WineResult result = ResRead({"--manifest", WinePath(BuiltWinLauncher())});
    ASSERT_EQ(0, result.status) << result.err;
    const std::string& manifest = result.out;
    EXPECT_EQ(ReadFile(std::string(SOURCE_DIR) + "/platform/win32/resources/launcher.manifest"), manifest);

    struct Element {
        std::string what, text;
        size_t count;  // how often the text occurs
    };
    const std::vector<Element> elements = {
        {"the root element", "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">", 1},
        {"execution level", "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>", 1},
        {"Windows Vista", "<supportedOS Id=\"{e2011457-1546-43c5-a5fe-008deee3d3f0}\"/>", 1},
        {"Windows 7", "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>", 1},
        {"Windows 8", "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>", 1},
        {"Windows 8.1", "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>", 1},
        {"Windows 10 and 11", "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>", 1},
        {"no other system", "<supportedOS ", 5},
        {"long paths",
         "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>", 1},
        {"no DPI setting", "dpiAware", 0},
        {"no code page", "activeCodePage", 0},
        {"one execution level", "requestedExecutionLevel", 1},
    };
    for (const Element& e : elements) {
        SCOPED_TRACE(e.what);
        size_t count = 0;
        for (size_t at = manifest.find(e.text); at != std::string::npos; at = manifest.find(e.text, at + 1))
            count++;
        EXPECT_EQ(e.count, count);
    }
}

// wrestool, a reader of its own, lists the same resources: the two icons,
// the plain-size record, the icons' group, the version record and the
// manifest, and extracts the manifest's bytes as the system read them.
TEST(WineBuild, WrestoolListsTheResources) {
    ProcessSpec list;
    list.argv = {"wrestool", "-l", BuiltWinLauncher()};
    list.searchPath = true;
    ProcessResult listed = RunProcess(list);
    ASSERT_EQ(0, listed.status) << listed.err;
    std::vector<std::string> kinds;
    for (const std::string& line : Lines(listed.out)) kinds.push_back(line.substr(0, line.find(" [")));
    EXPECT_EQ((std::vector<std::string>{"--type=3 --name=1 --language=1033", "--type=3 --name=2 --language=1033",
                                        "--type=10 --name='PLAINSIZE' --language=1033",
                                        "--type=14 --name=1 --language=1033", "--type=16 --name=1 --language=1033",
                                        "--type=24 --name=1 --language=1033"}),
              kinds);

    ProcessSpec extract;
    extract.argv = {"wrestool", "-x", "--raw", "--type=24", "--name=1", BuiltWinLauncher()};
    extract.searchPath = true;
    ProcessResult extracted = RunProcess(extract);
    ASSERT_EQ(0, extracted.status) << extracted.err;
    EXPECT_EQ(ReadFile(std::string(SOURCE_DIR) + "/platform/win32/resources/launcher.manifest"), extracted.out);
}

// The plain-size record the build writes, "PLSZ" and the plain size, as the
// system reads it.
std::string PlainSizeRecord(uint32_t size) {
    std::string record = "PLSZ";
    for (int i = 0; i < 4; i++) record += (char)(size >> (8 * i));
    return record;
}

TEST(WineBuild, PlainSizeRecordReadBackThroughTheSystem) {
    WineResult result = ResRead({"--rcdata", "PLAINSIZE", WinePath(BuiltWinLauncher())});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(Crlf("rcdata=" + Hex(PlainSizeRecord((uint32_t)RecordedWinPlainSize())) + "\n"), result.out);
}

// The launcher takes its plain size from its own record; a record it cannot
// read leaves it the size compiled in.
TEST(WineBuild, PlainSizeRecordIsThePlainSizeUnlessUnreadable) {
    const uint32_t plain = (uint32_t)RecordedWinPlainSize();
    struct Case {
        std::string label;
        std::string record;  // what replaces the build's record
        std::string appended;
        bool plainMode;      // plain: silent status 6; else embedded-jar mode
    };
    std::string badMark = PlainSizeRecord(plain);
    badMark[3] = 'X';
    const std::vector<Case> cases = {
        {"the build's record, the file plain", PlainSizeRecord(plain), "", true},
        {"a record one byte larger, the file plain", PlainSizeRecord(plain + 1), "", false},
        {"a record one byte larger, one byte appended", PlainSizeRecord(plain + 1), "x", true},
        {"a record of another mark: the size compiled in", badMark, "", true},
        {"a record of another mark, one byte appended", badMark, "x", false},
        {"a record of the size 0: the size compiled in", PlainSizeRecord(0), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("record");
        std::string tool = InstallWinLauncher(dir);
        std::string bytes = ReadFile(tool);
        size_t at = bytes.find(PlainSizeRecord(plain));
        ASSERT_NE(std::string::npos, at);
        ASSERT_EQ(std::string::npos, bytes.find(PlainSizeRecord(plain), at + 1));
        bytes.replace(at, c.record.size(), c.record);
        WriteFile(tool, bytes + c.appended);
        ClearRegisteredRuntime();
        WineResult result = WinLaunch({tool, {}, {}, dir});
        EXPECT_EQ("", result.out);
        if (c.plainMode) {
            EXPECT_EQ(6, result.status);
            EXPECT_EQ("", result.err);
            EXPECT_TRUE(result.boxes.empty());
        } else {
            EXPECT_EQ(2, result.status);
            EXPECT_EQ(Crlf("Error opening registry key 'Software\\JavaSoft\\Java Runtime Environment'\n"
                           "Error: could not find java.dll\n"),
                      result.err);
            HasOnlyBox(result, "Error: could not find Java 2 Runtime Environment.");
        }
    }
}
