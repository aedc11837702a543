// launcher.exe under Wine finding a runtime by the least version row 1
// names ("17+"): JAVA_HOME first, then the newest qualifying runtime the
// registry records (the JavaSoft keys and Temurin's, HKEY_LOCAL_MACHINE
// before HKEY_CURRENT_USER), refusals with their reasons, and the elevated
// process that reads neither JAVA_HOME nor HKEY_CURRENT_USER. Wine starts
// every program elevated; spawn.exe --unelevated starts one with the
// limited token, as a user's double click does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

#include "wine_launch.h"

namespace {

const std::string kJavaSoft = "Software\\JavaSoft\\";

// The registry's records of runtimes, written in one import.
struct Record {
    std::string root;    // "HKLM" or "HKCU"
    std::string family;  // "JDK", "JRE", "Java Runtime Environment", "Java Development Kit", "Adoptium JDK"
    std::string version;
    std::string home;        // the value's text (a Windows path)
    std::string type = "";   // "" REG_SZ; "dword" for a value of the wrong type
};

std::string FullRoot(const std::string& root) {
    return root == "HKCU" ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::string RecordKey(const Record& r) {
    if (r.family == "Adoptium JDK") return "Software\\Eclipse Adoptium\\JDK\\" + r.version + "\\hotspot\\MSI";
    return kJavaSoft + r.family + "\\" + r.version;
}

std::string RecordValue(const Record& r) {
    return r.family == "Adoptium JDK" ? "Path" : "JavaHome";
}

std::string RegEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// Removes every record the search reads, in both roots, and writes these.
// (reg import's own "[-key]" removes from the 32-bit view alone in a win64
// prefix, so the keys go one by one in the launcher's view.)
void SetRecords(const std::string& dir, const std::vector<Record>& records) {
    for (const char* root : {"HKLM", "HKCU"}) {
        for (const char* key : {"Software\\JavaSoft", "Software\\Eclipse Adoptium"})
            WineRegDelete(std::string(root) + "\\" + key, LauncherRegView());
    }
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    for (const Record& r : records) {
        text += "[" + FullRoot(r.root) + "\\" + RecordKey(r) + "]\r\n\"" + RecordValue(r) + "\"=";
        text += r.type == "dword" ? "dword:00000011" : "\"" + RegEscape(r.home) + "\"";
        text += "\r\n\r\n";
    }
    std::string file = dir + "/records.reg";
    WriteFile(file, text);
    WineSpec import;
    import.program = "reg";
    import.args = {"import", WinePath(file)};
    if (LauncherRegView() == WineRegView::k64) import.args.push_back("/reg:64");
    import.relay = false;
    import.speaksWhenItFails = true;
    WineResult result = RunWine(import);
    ASSERT_EQ(0, result.status) << result.out << result.rawErr;
}

// Runs the launcher elevated (as Wine starts every program) or with the
// limited token, always with the trace on, JAVA_HOME as given.
WineResult RunSearch(const std::string& tool, bool elevated, const std::string& javaHome,
               const std::vector<std::string>& args = {}) {
    WineSpec wine;
    wine.unsetEnv = {"CLASSPATH", "JDK_ALTERNATE_VM", "STUBJVM_LOG", "STUBJVM_CLASSES", "JAVA_HOME"};
    wine.env = {{"_JAVA_LAUNCHER_DEBUG", ""}};
    if (!javaHome.empty()) wine.env.push_back({"JAVA_HOME", javaHome});
    if (elevated) {
        wine.program = tool;
        wine.args = args;
    } else {
        std::string commandLine = "\"" + WinePath(tool) + "\"";
        for (const std::string& arg : args) commandLine += " " + arg;
        wine.program = SpawnTool();
        wine.args = {"--unelevated", WinePath(tool), commandLine};
    }
    return RunWineLauncher(wine);
}

// A runtime home of the other machine: the stub VM with its PE machine
// field turned to the other architecture's (the file is never loaded).
void MakeOtherMachine(const std::string& home) {
    std::string path = home + "/bin/client/jvm.dll";
    std::string image = ReadFile(path);
    size_t at = MachineField(image);
    bool is64 = (uint8_t)image[at] == 0x64 && (uint8_t)image[at + 1] == 0x86;
    image[at] = is64 ? 0x4c : 0x64;
    image[at + 1] = is64 ? 0x01 : (char)0x86;
    WriteFile(path, image);
}

std::string OtherMachineName(const std::string& home) {
    std::string image = ReadFile(home + "/bin/client/jvm.dll");
    size_t at = MachineField(image);
    return (uint8_t)image[at] == 0x64 ? "amd64" : "i386";
}

std::string Line(const std::string& out, const std::string& prefix) {
    for (const std::string& line : Lines(out))
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
    return "<no line " + prefix + ">";
}

struct SearchCase {
    const char* name;
    std::string selector;
    std::vector<Record> records;  // <name> in a home stands for that runtime's Windows path
    std::string javaHome;         // "" unset; <name> as above
    bool elevated;
    std::string chosen;           // the runtime chosen; "" when the search fails
    std::vector<std::string> refusals;  // the standard error lines of a failed search
};

}  // namespace

TEST(WineVersionSearch, NewestQualifyingRuntimeFromJavaHomeAndTheRegistry) {
    std::string dir = NewWinTestDir("vsearch");
    // The runtimes: each a home of the stub VM; the versions their release
    // files give count for JAVA_HOME only.
    std::map<std::string, std::string> homes;
    auto home = [&](const std::string& name, const std::string& release) {
        std::string path = MakeWinRuntimeHome(dir + "/" + name, "-client KNOWN\r\n", {"client"});
        if (!release.empty()) WriteFile(path + "/release", release);
        homes[name] = WinePath(path);
        return path;
    };
    home("jre8", "");
    home("jdk11", "JAVA_VERSION=\"11.0.2\"\r\n");
    home("jdk17", "JAVA_VERSION=\"17.0.2\"\r\n");
    home("jdk21", "JAVA_VERSION=\"21.0.1\"\r\n");
    home("temurin17", "");
    home("user17", "");
    MakeOtherMachine(home("other21", ""));
    std::string otherName = OtherMachineName(dir + "/other21");
    // A JDK 8 keeps its runtime in jre, its release file above it.
    MakeWinRuntimeHome(dir + "/jdk8/jre", "-client KNOWN\r\n", {"client"});
    WriteFile(dir + "/jdk8/release", "JAVA_VERSION=\"1.8.0_381\"\r\n");
    homes["jdk8"] = WinePath(dir + "/jdk8");
    homes["nowhere"] = WinePath(dir + "/nowhere");

    std::string tool = InstallWinLauncher(dir + "/app/bin");
    const std::string hklm = "HKEY_LOCAL_MACHINE\\" + kJavaSoft, hkcu = "HKEY_CURRENT_USER\\" + kJavaSoft;
    const std::vector<SearchCase> cases = {
        {"a Java 8 key", "1.8+", {{"HKLM", "Java Runtime Environment", "1.8", "<jre8>"}}, "", true, "<jre8>", {}},
        {"a JDK 17 key", "17+", {{"HKLM", "JDK", "17", "<jdk17>"}}, "", true, "<jdk17>", {}},
        {"an Adoptium key", "17+", {{"HKLM", "Adoptium JDK", "17.0.2.8", "<temurin17>"}}, "", true,
         "<temurin17>", {}},
        {"the newest of several wins, compared number by number", "11+",
         {{"HKLM", "JDK", "17", "<jdk17>"}, {"HKLM", "JDK", "21.0.1", "<jdk21>"}, {"HKLM", "JRE", "11", "<jdk11>"},
          {"HKLM", "JDK", "9.0.10", "<jdk11>"}},
         "", true, "<jdk21>", {}},
        {"a JDK 8 whose runtime is its jre", "1.8+", {{"HKLM", "Java Development Kit", "1.8.0_381", "<jdk8>"}}, "",
         true, "<jdk8>\\jre", {}},
        {"one too old", "17+", {{"HKLM", "JDK", "11", "<jdk11>"}}, "", true, "",
         {"Java runtime refused: " + hklm + "JDK\\11\\JavaHome -> <jdk11>, version 11: too old"}},
        {"a registered 1.4 runtime is too old for 17+", "17+", {{"HKLM", "Java Runtime Environment", "1.4", "<jre8>"}},
         "", true, "",
         {"Java runtime refused: " + hklm + "Java Runtime Environment\\1.4\\JavaHome -> <jre8>, version 1.4: too old"}},
        {"one of the other architecture is passed over", "17+",
         {{"HKLM", "JDK", "21", "<other21>"}, {"HKLM", "JDK", "17", "<jdk17>"}}, "", true, "<jdk17>", {}},
        {"only the other architecture", "17+", {{"HKLM", "JDK", "21", "<other21>"}}, "", true, "",
         {"Java runtime refused: " + hklm + "JDK\\21\\JavaHome -> <other21>, version 21: other architecture (" +
          otherName + ")"}},
        {"records that cannot be used", "17+",
         {{"HKLM", "JDK", "17", "", "dword"}, {"HKLM", "JDK", "18", std::string(300, 'x')},
          {"HKLM", "JDK", "latest", "<jdk21>"}, {"HKLM", "JDK", "19", "<nowhere>"},
          {"HKLM", "JRE", "20", "relative\\jre"}},
         "", true, "",
         {"Java runtime refused: " + hklm + "JDK\\17\\JavaHome: value unreadable",
          "Java runtime refused: " + hklm + "JDK\\18\\JavaHome: value unreadable",
          "Java runtime refused: " + hklm + "JDK\\19\\JavaHome -> <nowhere>: no runtime at the path",
          "Java runtime refused: " + hklm + "JRE\\20\\JavaHome -> relative\\jre: not a full path"}},
        {"HKEY_CURRENT_USER alone", "17+", {{"HKCU", "JDK", "17", "<user17>"}}, "", false, "<user17>", {}},
        {"HKEY_LOCAL_MACHINE wins a tie", "17+",
         {{"HKCU", "JDK", "17", "<user17>"}, {"HKLM", "JDK", "17", "<jdk17>"}}, "", false, "<jdk17>", {}},
        {"the order of the keys breaks a tie in one root", "17+",
         {{"HKLM", "Adoptium JDK", "17", "<temurin17>"}, {"HKLM", "JRE", "17", "<jdk17>"}}, "", true, "<jdk17>",
         {}},
        {"an elevated launcher does not read HKEY_CURRENT_USER", "17+", {{"HKCU", "JDK", "17", "<user17>"}}, "",
         true, "", {}},
        {"JAVA_HOME first, though a newer one is installed", "17+", {{"HKLM", "JDK", "21", "<jdk21>"}}, "<jdk17>",
         false, "<jdk17>", {}},
        {"an elevated launcher does not read JAVA_HOME", "17+", {{"HKLM", "JDK", "21", "<jdk21>"}}, "<jdk17>",
         true, "<jdk21>", {}},
        {"JAVA_HOME too old: the installed ones are next", "17+", {{"HKLM", "JDK", "17", "<jdk17>"}}, "<jdk11>",
         false, "<jdk17>", {}},
        {"JAVA_HOME of a JDK 8 by its release file above jre", "1.8+", {}, "<jdk8>", false, "<jdk8>\\jre", {}},
        {"JAVA_HOME without a release file", "1.8+", {}, "<jre8>", false, "",
         {"Java runtime refused: JAVA_HOME -> <jre8>: no version in a release file"}},
    };
    std::vector<std::pair<std::string, std::string>> marks;
    for (const auto& [name, path] : homes) marks.push_back({"<" + name + ">", path});
    auto fill = [&](const std::string& text) { return FillMarks(text, marks); };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Record> records = c.records;
        for (Record& r : records) r.home = fill(r.home);
        SetRecords(dir, records);
        WriteWinJpif(dir + "/app/bin/tool.jpif", {c.selector, "app.Main"});
        WineResult result = RunSearch(tool, c.elevated, fill(c.javaHome));
        if (!c.chosen.empty()) {
            // No VM runs: the stub's log is not set, so the launch ends
            // once the VM exists without a class; the runtime chosen is
            // what counts here.
            EXPECT_EQ("JRE path is " + fill(c.chosen) + "\r", Line(result.out, "JRE path is "));
            EXPECT_EQ(std::string::npos, result.err.find("Java runtime refused")) << result.err;
        } else {
            std::string refusals;
            for (const std::string& line : c.refusals) refusals += fill(line) + "\n";
            EXPECT_EQ(2, result.status);
            EXPECT_EQ(Crlf(refusals), result.err);
            std::string minimum = c.selector.substr(0, c.selector.size() - 1);
            HasOnlyBox(result, "Error: could not find a Java runtime of version " + minimum + " or later.");
            EXPECT_EQ("<no line JRE path is >", Line(result.out, "JRE path is "));
        }
    }
}

// Trace mode lists every candidate looked at, with its version and verdict,
// before the line of the runtime chosen.
TEST(WineVersionSearch, TraceListsEveryCandidateBeforeTheChosenPath) {
    std::string dir = NewWinTestDir("vsearch-trace");
    std::string jdk17 = WinePath(MakeWinRuntimeHome(dir + "/jdk17", "-client KNOWN\r\n", {"client"}));
    std::string jdk11 = WinePath(MakeWinRuntimeHome(dir + "/jdk11", "-client KNOWN\r\n", {"client"}));
    std::string tool = InstallWinLauncher(dir + "/app/bin");
    SetRecords(dir, {{"HKLM", "JDK", "11", jdk11}, {"HKLM", "JDK", "17", jdk17}});
    WriteWinJpif(dir + "/app/bin/tool.jpif", {"11+"});
    WineResult result = RunSearch(tool, true, "", {"-fullversion"});
    EXPECT_EQ(0, result.status);
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\JavaSoft\\JDK\\";
    EXPECT_EQ(Crlf(std::string(kBanner) + "java.cfg[0] = ->11+<-\n"
                   "T micro seconds to parse java.cfg\n"
                   "Runtime candidate " + key + "11\\JavaHome -> " + jdk11 + ", version 11: qualifies\n"
                   "Runtime candidate " + key + "17\\JavaHome -> " + jdk17 + ", version 17: qualifies\n"
                   "JRE path is " + jdk17 + "\n"
                   "jvm.cfg[0] = ->-client<-\n"
                   "T micro seconds to parse jvm.cfg\n"
                   "JVM path is " + jdk17 + "\\bin\\client\\jvm.dll\n"
                   "T micro seconds to LoadJavaVM\n"),
              MaskTimes(result.out));
    EXPECT_EQ(Crlf("tool.exe full version \"1.4\"\n"), result.err);
}

// Any other row 1 keeps its old meaning: "17" is a version for the
// registry's record of 1.4, and no other source is asked.
TEST(WineVersionSearch, OtherSelectorsNeverSearch) {
    std::string dir = NewWinTestDir("vsearch-other");
    std::string jdk17 = WinePath(MakeWinRuntimeHome(dir + "/jdk17", "-client KNOWN\r\n", {"client"}));
    WriteFile(dir + "/jdk17/release", "JAVA_VERSION=\"17\"\r\n");
    std::string tool = InstallWinLauncher(dir + "/app/bin");
    SetRecords(dir, {{"HKLM", "JDK", "17", jdk17}, {"HKCU", "JDK", "17", jdk17}});
    for (const char* selector : {"17", "17.0", "+17", "17+ ", "17++", "1.4", "\xef\xbb\xbf" "17+"}) {
        SCOPED_TRACE(selector);
        WriteWinJpif(dir + "/app/bin/tool.jpif", {selector});
        WineResult result = RunSearch(tool, false, jdk17);
        EXPECT_EQ(2, result.status);
        EXPECT_EQ(Crlf("Error opening registry key 'Software\\JavaSoft\\Java Runtime Environment'\n"
                       "Error: could not find java.dll\n"),
                  result.err);
        HasOnlyBox(result, "Error: could not find Java 2 Runtime Environment.");
    }
}

// Thousands of subkeys are all read: none is cut off, the newest still wins,
// and a search that fails names every one it refused.
TEST(WineVersionSearch, ThousandsOfSubkeysAreAllRead) {
    std::string dir = NewWinTestDir("vsearch-many");
    std::string jdk11 = WinePath(MakeWinRuntimeHome(dir + "/jdk11", "-client KNOWN\r\n", {"client"}));
    std::string jdk17 = WinePath(MakeWinRuntimeHome(dir + "/jdk17", "-client KNOWN\r\n", {"client"}));
    std::string tool = InstallWinLauncher(dir + "/app/bin");
    WriteWinJpif(dir + "/app/bin/tool.jpif", {"17+"});
    const int count = 2500;
    std::vector<Record> records;
    for (int i = 0; i < count; i++) records.push_back({"HKLM", "JDK", "9.0." + std::to_string(i), jdk11});
    for (int i = 0; i < 500; i++) records.push_back({"HKLM", "JDK", "build-" + std::to_string(i), jdk17});
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\JavaSoft\\JDK\\";
    auto countLines = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (const std::string& line : Lines(text)) n += line.find(part) != std::string::npos;
        return n;
    };

    records.push_back({"HKLM", "JDK", "17.0.1", jdk17});
    SetRecords(dir, records);
    WineResult found = RunSearch(tool, true, "");
    EXPECT_EQ("JRE path is " + jdk17 + "\r", Line(found.out, "JRE path is "));
    EXPECT_EQ(count, countLines(found.out, ": too old"));
    EXPECT_EQ(1, countLines(found.out, key + "17.0.1\\JavaHome -> " + jdk17 + ", version 17.0.1: qualifies"));
    EXPECT_EQ(0, countLines(found.out, "build-"));

    records.pop_back();
    SetRecords(dir, records);
    WineResult none = RunSearch(tool, true, "");
    EXPECT_EQ(2, none.status);
    EXPECT_EQ(count, countLines(none.err, "Java runtime refused: " + key));
    EXPECT_EQ(1, countLines(none.err, key + "9.0." + std::to_string(count - 1) + "\\JavaHome -> " + jdk11 + ", version 9.0." +
                                          std::to_string(count - 1) + ": too old"));
    HasOnlyBox(none, "Error: could not find a Java runtime of version 17 or later.");
    SetRecords(dir, {});
}

// In a 64-bit prefix each launcher searches the registry view of its own
// architecture: the other view's records are never candidates at all (its
// runtimes would be refused for their architecture anyway; the trace tells
// the two apart).
TEST(WineVersionSearch, EachLauncherSearchesTheViewOfItsOwnArchitecture) {
    if (WineRigArch() != "win64")
        GTEST_SKIP() << "a win32 prefix has a single registry view; the views are tested in the win64 runs";
    if (!WinBuildGiven("win32")) GTEST_SKIP() << "no 32-bit Windows build was given";
    std::string dir = NewWinTestDir("vsearch-views");
    // Homes with the probe file and a release file naming the machine.
    auto home = [&](const std::string& name, const std::string& osArch) {
        MakeDirs(dir + "/" + name + "/bin");
        WriteFile(dir + "/" + name + "/bin/java.dll", "");
        WriteFile(dir + "/" + name + "/release", "OS_ARCH=\"" + osArch + "\"\r\n");
        return WinePath(dir + "/" + name);
    };
    std::string home32 = home("jdk17-x86", "x86"), home64 = home("jdk21-x64", "amd64");
    const std::string key = "HKLM\\Software\\JavaSoft";
    for (WineRegView view : {WineRegView::k32, WineRegView::k64}) WineRegDelete(key, view);
    WineRegAdd(key + "\\JDK\\17", "JavaHome", "REG_SZ", home32, WineRegView::k32);
    WineRegAdd(key + "\\JDK\\21", "JavaHome", "REG_SZ", home64, WineRegView::k64);
    MakeDirs(dir + "/app/bin");
    WriteWinJpif(dir + "/app/bin/tool.jpif", {"17+"});
    struct Case {
        std::string arch, chosen, unseen;
    } cases[] = {{"win32", home32, home64}, {"win64", home64, home32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arch);
        std::string tool = dir + "/app/bin/tool.exe";
        CopyFile(WinBuildDir(c.arch) + "/" + WinLauncherVariant() + ".exe", tool, 0755);
        WineResult result = RunSearch(tool, true, "");
        EXPECT_EQ("JRE path is " + c.chosen + "\r", Line(result.out, "JRE path is "));
        EXPECT_EQ(std::string::npos, result.out.find(c.unseen)) << result.out;
        EXPECT_EQ(std::string::npos, result.err.find("Java runtime refused")) << result.err;
    }
    for (WineRegView view : {WineRegView::k32, WineRegView::k64}) WineRegDelete(key, view);
}

// An executable made with launcher-pack --jar runs its jar on the runtime
// its launch record names (--runtime), with the record's VM options before
// -jar; the user's arguments reach main unchanged. Started unelevated, as a
// user's double click starts it. A damaged record counts as none: the jar's
// own main class (compiled for Java 17) then asks for 17 or later.
TEST(WineVersionSearch, APackedJarRunsOnTheRuntimeItsLaunchRecordNames) {
    std::string dir = NewWinTestDir("vsearch-record");
    auto runtime = [&](const std::string& name, const std::string& version) {
        std::string path = MakeWinRuntimeHome(dir + "/" + name, "-client KNOWN\r\n", {"client"});
        WriteFile(path + "/release", "JAVA_VERSION=\"" + version + "\"\r\n");
        return WinePath(path);
    };
    std::string jdk11 = runtime("jdk11", "11.0.2"), jdk17 = runtime("jdk17", "17.0.2");
    runtime("rt", "21");
    SetRecords(dir, {{"HKLM", "JDK", "11", jdk11}, {"HKLM", "JDK", "17", jdk17}});
    MakeDirs(dir + "/app");
    std::string jar = std::string(JAVA_FIXTURES) + "/app.jar";
    struct Case {
        const char* what;
        std::vector<std::string> packArgs;
        bool damage;            // the record's version byte changed after packing
        std::string chosen;     // the runtime that runs the jar
        std::vector<std::string> before;  // the VM options between "." and the jar's entry
    };
    const std::vector<Case> cases = {
        {"--runtime 17+: the registered 17, not 11", {"--runtime", "17+"}, false, jdk17, {}},
        // A relative path is joined to the executable's folder as it stands.
        {"--runtime ..\\rt: the runtime beside the application", {"--runtime", "..\\rt"}, false,
         WinePath(dir + "/app") + "\\..\\rt", {}},
        {"--option texts in order", {"--runtime", "11+", "--option", "-Xmx64m", "--option", "-Dapp.mode=desk top"},
         false, jdk17, {"-Xmx64m", "-Dapp.mode=desk top"}},
        {"a damaged record counts as none", {"--runtime", "..\\rt", "--option", "-Dx=1"}, true, jdk17, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string exe = dir + "/app/MyApp.exe";
        ProcessSpec pack;
        pack.argv = {LAUNCHER_PACK_PATH, "--base", BuiltWinLauncher(), "--out", exe, "--jar", jar};
        pack.argv.insert(pack.argv.end(), c.packArgs.begin(), c.packArgs.end());
        ProcessResult packed = RunProcess(pack);
        ASSERT_EQ(0, packed.status) << packed.err;
        if (c.damage) {
            std::string image = ReadFile(exe);
            size_t at = image.find("\x0cruntime-path");
            ASSERT_NE(std::string::npos, at);
            ASSERT_EQ(1, image[at - 1]) << "the record's version byte";
            image[at - 1] = 2;
            WriteFile(exe, image);
        }
        std::string winExe = WinePath(exe);
        WineSpec wine;
        wine.unsetEnv = {"CLASSPATH", "JDK_ALTERNATE_VM", "JAVA_HOME"};
        wine.env = {{"STUBJVM_LOG", WinePath(dir + "/stub.log")}, {"STUBJVM_CLASSES", "app/Main"},
                    {"STUBJVM_JARS", winExe + "=app.Main"}, {"JPIF_LAUNCHER_LOG", WinePath(dir + "/launch.log")},
                    {"_JAVA_LAUNCHER_DEBUG", ""}};
        wine.program = SpawnTool();
        wine.args = {"--unelevated", winExe, "\"" + winExe + "\" u \"v w\""};
        unlink((dir + "/stub.log").c_str());
        unlink((dir + "/launch.log").c_str());
        WineResult result = RunWineLauncher(wine);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ("JRE path is " + c.chosen + "\r", Line(result.out, "JRE path is "));
        std::vector<std::string> options = {"option[0]=-Djava.class.path=."};
        for (const std::string& option : c.before) options.push_back("option[" + std::to_string(options.size()) + "]=" + option);
        options.push_back("option[" + std::to_string(options.size()) + "]=-Djava.class.path=" + winExe);
        options.push_back("option[" + std::to_string(options.size()) + "]=-Dsun.java.command=" + winExe + " u v w");
        EXPECT_EQ(options, StubOptions(dir + "/stub.log"));
        EXPECT_EQ("main app/Main args=[u][v w]", StubMainLine(dir + "/stub.log"));
        std::string log = ReadFile(dir + "/launch.log");
        if (c.damage)
            EXPECT_NE(std::string::npos, log.find("launch record: damaged (")) << log;
        else
            EXPECT_NE(std::string::npos, log.find("launch record: runtime ")) << log;
    }
    SetRecords(dir, {});
}
