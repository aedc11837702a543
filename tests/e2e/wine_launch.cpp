#include "wine_launch.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

void MakeDirs(const std::string& path) {
    // Each prefix that ends before a slash, and then the whole path, is made in turn: "/a/b" gives
    // "/a", then "/a/b". Starting at 1 skips the root. The result of mkdir is not looked at, so
    // existing directories are no error.
    for (size_t i = 1; i <= path.size(); i++)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

std::string NewWinTestDir(const std::string& tag) {
    return MakeTempDirRemovedAtExit("wine-" + tag);
}

std::string WinLauncherArch() {
    const char* arch = getenv("WINE_LAUNCHER_ARCH");
    // A variable set to nothing counts as unset, so a script can pass it through empty and still
    // get win32.
    std::string name = arch != nullptr && arch[0] != '\0' ? arch : "win32";
    // A 64-bit program does not run in a win32 prefix.
    if (name == "win64" && WineRigArch() != "win64")
        throw std::runtime_error("the win64 launcher needs a win64 prefix (WINE_RIG_ARCH=win64)");
    return name;
}

std::string WinLauncherVariant() {
    const char* variant = getenv("WINE_LAUNCHER_VARIANT");
    return variant != nullptr && variant[0] != '\0' ? variant : "launcher";
}

bool WinLauncherIsConsole() {
    return WinLauncherVariant() == "launcher-console";
}

// Throws rather than returning a path that cannot work, so a misspelt architecture or an absent
// 64-bit build stops the test with a reason.
std::string WinBuildDir(const std::string& arch) {
    if (arch == "win32") return WIN32_BUILD_DIR;
    if (arch != "win64")
        throw std::runtime_error("WINE_LAUNCHER_ARCH is \"" + arch + "\"; win32 or win64 are known");
    if (std::string(WIN64_BUILD_DIR).empty())
        throw std::runtime_error("no 64-bit Windows build was given (WIN64_BUILD_DIR)");
    return WIN64_BUILD_DIR;
}

// Asks without throwing, so a caller can find out before WinBuildDir would fail. Any name but
// win64 is answered for the 32-bit build.
bool WinBuildGiven(const std::string& arch) {
    return !std::string(arch == "win64" ? WIN64_BUILD_DIR : WIN32_BUILD_DIR).empty();
}

std::string BuiltWinLauncher() {
    return WinBuildDir() + "/" + WinLauncherVariant() + ".exe";
}

long RecordedWinPlainSize() {
    // stol stops at the first character after the number, so a line end in the file does no harm;
    // a file that does not begin with a number throws.
    return std::stol(ReadFile(WinBuildDir() + "/" + WinLauncherVariant() + ".plainsize"));
}

std::string ResReadTool() {
    return WinBuildDir() + "/fixtures/resread.exe";
}

WineResult ResRead(const std::vector<std::string>& args) {
    WineSpec read;
    read.program = ResReadTool();
    read.args = args;
    read.relay = false;
    read.speaksWhenItFails = true;  // it ends with 0 or 2, and writes before either
    return RunWine(read);
}

std::string StubVm(const std::string& variant) {
    return WinBuildDir() + "/fixtures/stubjvm/" + variant + "/jvm.dll";
}

std::string RegSetTool() {
    return WinBuildDir() + "/fixtures/regset.exe";
}

std::string SpawnTool() {
    return WinBuildDir() + "/fixtures/spawn.exe";
}

// Names the directory under lib that holds jvm.cfg. MakeWinRuntimeHome and the expected Windows
// path both take it from here, so they cannot drift apart.
std::string WinRuntimeArch() {
    return WinLauncherArch() == "win64" ? "amd64" : "i386";
}

std::string WinVmConfigFile(const std::string& homeUnix) {
    return homeUnix + "/lib/" + WinRuntimeArch() + "/jvm.cfg";
}

std::string WinVmConfigPath(const std::string& homeWindows) {
    return homeWindows + "\\lib\\" + WinRuntimeArch() + "\\jvm.cfg";
}

std::string InstallWinLauncher(const std::string& dir, const std::string& name) {
    MakeDirs(dir);
    std::string path = dir + "/" + name;
    CopyFile(BuiltWinLauncher(), path, 0755);
    return path;
}

// Lays out a runtime home whose VMs are all copies of one stub. The jvm.cfg text is written as
// given and not compared with vmTypes, so a test can list a VM that has no jvm.dll.
std::string MakeWinRuntimeHome(const std::string& dir, const std::string& jvmCfg,
                               const std::vector<std::string>& vmTypes,
                               const std::string& variant) {
    MakeDirs(dir + "/bin");
    MakeDirs(dir + "/lib/" + WinRuntimeArch());
    // An empty file can be found by the launcher's probe but could not be loaded as a library.
    WriteFile(dir + "/bin/java.dll", "");
    WriteFile(WinVmConfigFile(dir), jvmCfg);
    for (const std::string& type : vmTypes) {
        MakeDirs(dir + "/bin/" + type);
        CopyFile(StubVm(variant), dir + "/bin/" + type + "/jvm.dll", 0755);
    }
    return dir;
}

void WriteWinJpif(const std::string& path, const std::vector<std::string>& rows) {
    std::string text;
    // The last row gets its line end too: "1.4" and "app.Main" become "1.4\r\napp.Main\r\n". No
    // rows give an empty file.
    for (const std::string& row : rows) text += row + "\r\n";
    WriteFile(path, text);
}

static const char* const runtimeKey = "HKLM\\Software\\JavaSoft\\Java Runtime Environment";

// 64-bit Windows keeps separate 32-bit and 64-bit copies of HKLM\Software, so the view has to
// match the launcher that will read the key.
WineRegView LauncherRegView() {
    return WinLauncherArch() == "win64" ? WineRegView::k64 : WineRegView::kDefault;
}

void LauncherRegAdd(const std::string& key, const std::string& value, const std::string& type,
                    const std::string& data) {
    WineRegAdd(key, value, type, data, LauncherRegView());
}

// The registry outlives a single test, so tests that expect no registered runtime call this first.
// In a 64-bit prefix both views are cleared, because a key may have been left in either.
void ClearRegisteredRuntime() {
    if (WineRigArch() == "win64") {
        WineRegDelete(runtimeKey, WineRegView::k32);
        WineRegDelete(runtimeKey, WineRegView::k64);
    } else {
        WineRegDelete(runtimeKey);
    }
}

void RegisterRuntime(const std::string& currentVersion, const std::string& javaHomeWindowsPath) {
    RegisterRuntime(currentVersion, javaHomeWindowsPath, LauncherRegView());
}

// Two values work together: CurrentVersion names a subkey, and JavaHome in that subkey gives the
// path. With "1.4" the home is stored under the key ending in \1.4. Passing the view allows a
// registration on the side the launcher does not use by default.
void RegisterRuntime(const std::string& currentVersion, const std::string& javaHomeWindowsPath,
                     WineRegView view) {
    WineRegAdd(runtimeKey, "CurrentVersion", "REG_SZ", currentVersion, view);
    WineRegAdd(std::string(runtimeKey) + "\\" + currentVersion, "JavaHome", "REG_SZ",
               javaHomeWindowsPath, view);
}

WineResult WinLaunch(const WinLaunchSpec& spec) {
    WineSpec wine;
    wine.program = spec.program;
    wine.args = spec.args;
    wine.cwd = spec.cwd;
    // Variables inherited from the shell that runs the tests would change the launch, so they are
    // dropped here; spec.env can still give any of them a value.
    wine.unsetEnv = {"CLASSPATH", "JDK_ALTERNATE_VM", "_JAVA_LAUNCHER_DEBUG", "STUBJVM_LOG",
                     "STUBJVM_CREATE_RESULT", "STUBJVM_CLASSES", "STUBJVM_JARS", "STUBJVM_FAIL"};
    wine.env = spec.env;
    // The trace is switched on by the variable being present; its value stays empty.
    if (spec.trace) wine.env.push_back({"_JAVA_LAUNCHER_DEBUG", ""});
    return RunWineLauncher(wine);
}

static const char kMessageTitle[] = "Java Virtual Machine Launcher";

// The console variant writes "title: text" to stderr where the other shows a box. This moves such
// a closing message out of err and errEvents into boxes: "w\nJava Virtual Machine Launcher: Error:
// x\n" leaves "w\n" and a box with "Error: x". If any check fails, the result is returned as it
// came.
WineResult RunWineLauncher(const WineSpec& spec) {
    WineResult result = RunWine(spec);
    if (!WinLauncherIsConsole()) return result;
    const std::string prefix = std::string(kMessageTitle) + ": ";
    // The last text at a line's start that begins with the prefix.
    size_t start = std::string::npos;
    // Searches backwards, each step starting left of the last match, and passes over a prefix in
    // the middle of a line.
    for (size_t at = result.err.rfind(prefix); at != std::string::npos;
         at = at == 0 ? std::string::npos : result.err.rfind(prefix, at - 1)) {
        if (at == 0 || result.err[at - 1] == '\n') {
            start = at;
            break;
        }
    }
    if (start == std::string::npos) return result;
    std::string message = result.err.substr(start);
    // The message has to run to the end of stderr, closed by a newline and free of CR. Text with
    // Windows line ends after the prefix therefore rules the match out.
    if (message.back() != '\n' || message.find('\r') != std::string::npos) return result;
    std::string text = message.substr(prefix.size(), message.size() - prefix.size() - 1);
    // The message's lines are the last events.
    std::vector<std::string> lines = Lines(message);
    // The size is compared first, since stepping back by more events than there are would leave
    // the vector.
    if (lines.size() > result.errEvents.size() ||
        !std::equal(lines.begin(), lines.end(), result.errEvents.end() - lines.size()))
        return result;
    // A message of several lines has one event per line; all of them give way to a single BOX
    // event in the same place.
    result.errEvents.erase(result.errEvents.end() - lines.size(), result.errEvents.end());
    result.errEvents.push_back("BOX:" + text);
    result.err.erase(start);
    MessageBoxCall written;
    written.text = text;
    written.title = kMessageTitle;
    written.onStandardError = true;
    result.boxes.push_back(written);
    return result;
}

// Expects bare newlines: a "\r\n" already in the text would become "\r\r\n".
std::string Crlf(const std::string& text) {
    std::string converted;
    for (char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

// Records test failures itself and also returns the verdict, so a caller may ignore the result or
// wrap it in an expectation.
bool HasOnlyBox(const WineResult& result, const std::string& text) {
    EXPECT_EQ(1u, result.boxes.size())
        << "status " << result.status << ", " << result.rawErr.size() << " bytes on stderr, ending:\n"
        << result.rawErr.substr(result.rawErr.size() > 4000 ? result.rawErr.size() - 4000 : 0);
    // Without exactly one box there is nothing definite to compare, and boxes[0] might not exist.
    if (result.boxes.size() != 1) return false;
    const MessageBoxCall& box = result.boxes[0];
    if (WinLauncherIsConsole()) {
        EXPECT_TRUE(box.onStandardError) << "a box, not a line on stderr: " << box.text;
        EXPECT_EQ(text, box.text);
        return box.onStandardError && box.text == text;
    }
    EXPECT_EQ("00000000", box.owner);
    EXPECT_EQ("Java Virtual Machine Launcher", box.title);
    EXPECT_EQ("00000010", box.style);
    EXPECT_EQ(text, box.text);
    return box.owner == "00000000" && box.title == "Java Virtual Machine Launcher" &&
           box.style == "00000010" && box.text == text;
}

// A final newline adds no empty line, so "a\nb" and "a\nb\n" both give two lines. A CR stays at
// the end of its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> StubOptions(const std::string& logPath) {
    std::vector<std::string> options;
    for (const std::string& line : Lines(ReadFile(logPath)))
        if (line.rfind("option[", 0) == 0) options.push_back(line);
    return options;
}

std::string StubMainLine(const std::string& logPath) {
    for (const std::string& line : Lines(ReadFile(logPath)))
        if (line.rfind("main ", 0) == 0) return line;
    // A visible placeholder makes a failed comparison say that main was not reached.
    return "<no main call>";
}

std::string MaskTimes(const std::string& text) {
    // Matches a time only at the start of a line, with an optional minus sign. The newline before
    // it is captured and put back by $1, so "\n-12 micro seconds" becomes "\nT micro seconds".
    static const std::regex timing("(^|\n)-?[0-9]+ micro seconds");
    return std::regex_replace(text, timing, "$1T micro seconds");
}

// ---- Code signing ---------------------------------------------------------

static void RunOrThrow(const std::vector<std::string>& argv) {
    ProcessSpec spec;
    spec.argv = argv;
    spec.searchPath = true;
    ProcessResult result = RunProcess(spec);
    if (result.status != 0)
        throw std::runtime_error(argv[0] + " failed with status " + std::to_string(result.status) + ": " +
                                 result.err);
}

// The key pair is made on the first call and shared for the rest of the process. If openssl fails,
// identity stays empty and the next call tries again.
const SigningIdentity& TestSigningIdentity() {
    static SigningIdentity identity;
    if (identity.certificate.empty()) {
        std::string dir = MakeTempDirRemovedAtExit("signing");
        RunOrThrow({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/key.pem",
                    "-out", dir + "/cert.pem", "-days", "2", "-subj", "/CN=Launcher Test Signer", "-addext",
                    "extendedKeyUsage=codeSigning", "-addext", "keyUsage=digitalSignature"});
        identity = {dir + "/cert.pem", dir + "/key.pem"};
    }
    return identity;
}

void SignExecutable(const std::string& in, const std::string& out) {
    const SigningIdentity& identity = TestSigningIdentity();
    RunOrThrow({"osslsigncode", "sign", "-certs", identity.certificate, "-key", identity.key, "-n",
                "Launcher test", "-in", in, "-out", out});
}

// The test certificate is self-signed, so it serves as its own authority here. The result is
// returned, not thrown, which lets a test expect a failed verification.
ProcessResult VerifySignature(const std::string& path) {
    ProcessSpec spec;
    spec.argv = {"osslsigncode", "verify", "-CAfile", TestSigningIdentity().certificate, "-in", path};
    spec.searchPath = true;
    return RunProcess(spec);
}

void RemoveWinePlaceholders(const std::string& library) {
    // Results are ignored because the file, or syswow64 itself in a 32-bit prefix, may not be
    // there.
    for (const char* dir : {"system32", "syswow64"})
        unlink((WinePrefix() + "/drive_c/windows/" + std::string(dir) + "/" + library).c_str());
}

std::vector<std::string> LaunchLogFacts(const std::string& path) {
    std::vector<std::string> facts;
    // No log file gives no facts, which lets a test check that nothing was logged.
    if (access(path.c_str(), F_OK) != 0) return facts;
    for (std::string line : Lines(ReadFile(path))) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t ms = line.find("ms ");
        // Drops everything through the first "ms ", as times differ between runs: "12 ms mode: x"
        // becomes "mode: x".
        facts.push_back(ms != std::string::npos ? line.substr(ms + 3) : line);
    }
    return facts;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Unsigned, so that bytes from 0x80 up do not give a negative index into digits.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

size_t SecuritySizeField(const std::string& image) {
    size_t pe = Get32(image, 0x3c);
    // The optional header follows the 4-byte PE signature and the 20-byte file header. Its magic
    // 0x20b marks PE32+, whose data directories start at 112 instead of 96.
    bool plus = (uint8_t)image[pe + 24] == 0x0b && (uint8_t)image[pe + 25] == 0x02;
    // The security directory is entry 4 of 8-byte entries, its size 4 bytes after its offset. With
    // the PE header at 128 this gives 284 for PE32 and 300 for PE32+; the offset field is 4 bytes
    // lower.
    return pe + 24 + (plus ? 112 : 96) + 4 * 8 + 4;
}

size_t MachineField(const std::string& image) {
    return Get32(image, 0x3c) + 4;
}

// Launches with the same argument and stub settings whatever the mode, so the outcome shows which
// source the launcher took. For Jpif the caller's rows must name app.Main and the argument r,
// since only u is typed here.
void ExpectStartMode(const std::string& tool, const std::string& dir, const std::string& log, StartMode mode) {
    std::string exe = WinePath(tool);
    std::vector<std::pair<std::string, std::string>> env = {
        {"STUBJVM_LOG", WinePath(log)}, {"STUBJVM_CLASSES", "app/Main"}, {"STUBJVM_JARS", exe + "=app.Main"}};
    WineResult result = WinLaunch({tool, {"u"}, env, dir, true});
    EXPECT_TRUE(result.boxes.empty());
    switch (mode) {
        case StartMode::Jpif:
            EXPECT_EQ(0, result.status);
            EXPECT_EQ("stubjvm: DestroyJavaVM\n", result.err);
            EXPECT_EQ("main app/Main args=[r][u]", StubMainLine(log));
            break;
        case StartMode::None:
            EXPECT_EQ(6, result.status);
            // Tracing is on, so output equal to the banner alone shows that the launch went no
            // further.
            EXPECT_EQ(Crlf(kBanner), result.out);
            EXPECT_EQ("", result.err);
            break;
        case StartMode::Jar:
            EXPECT_EQ(0, result.status);
            EXPECT_EQ("stubjvm: DestroyJavaVM\n", result.err);
            EXPECT_EQ((std::vector<std::string>{"option[0]=-Djava.class.path=.", "option[1]=-Djava.class.path=" + exe,
                                                "option[2]=-Dsun.java.command=" + exe + " u"}),
                      StubOptions(log));
            EXPECT_EQ("main app/Main args=[u]", StubMainLine(log));
            break;
    }
}
