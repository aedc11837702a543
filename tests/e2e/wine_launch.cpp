#include "wine_launch.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <regex>
#include <sstream>

#include <gtest/gtest.h>

void MakeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); i++)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

std::string NewWinTestDir(const std::string& tag) {
    return MakeTempDirRemovedAtExit("wine-" + tag);
}

std::string WinLauncherVariant() {
    const char* variant = getenv("WINE_LAUNCHER_VARIANT");
    return variant != nullptr && variant[0] != '\0' ? variant : "launcher";
}

std::string BuiltWinLauncher() {
    return std::string(WIN32_BUILD_DIR) + "/" + WinLauncherVariant() + ".exe";
}

long RecordedWinPlainSize() {
    return std::stol(ReadFile(std::string(WIN32_BUILD_DIR) + "/" + WinLauncherVariant() + ".plainsize"));
}

std::string ResReadTool() {
    return std::string(WIN32_BUILD_DIR) + "/fixtures/resread.exe";
}

std::string StubVm(const std::string& variant) {
    return std::string(WIN32_BUILD_DIR) + "/fixtures/stubjvm/" + variant + "/jvm.dll";
}

std::string RegSetTool() {
    return std::string(WIN32_BUILD_DIR) + "/fixtures/regset.exe";
}

std::string InstallWinLauncher(const std::string& dir, const std::string& name) {
    MakeDirs(dir);
    std::string path = dir + "/" + name;
    CopyFile(BuiltWinLauncher(), path, 0755);
    return path;
}

std::string MakeWinRuntimeHome(const std::string& dir, const std::string& jvmCfg,
                               const std::vector<std::string>& vmTypes,
                               const std::string& variant) {
    MakeDirs(dir + "/bin");
    MakeDirs(dir + "/lib/i386");
    WriteFile(dir + "/bin/java.dll", "");
    WriteFile(dir + "/lib/i386/jvm.cfg", jvmCfg);
    for (const std::string& type : vmTypes) {
        MakeDirs(dir + "/bin/" + type);
        CopyFile(StubVm(variant), dir + "/bin/" + type + "/jvm.dll", 0755);
    }
    return dir;
}

void WriteWinJpif(const std::string& path, const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\r\n";
    WriteFile(path, text);
}

static const char* const runtimeKey = "HKLM\\Software\\JavaSoft\\Java Runtime Environment";

void ClearRegisteredRuntime() {
    WineRegDelete(runtimeKey);
}

void RegisterRuntime(const std::string& currentVersion, const std::string& javaHomeWindowsPath) {
    WineRegAdd(runtimeKey, "CurrentVersion", "REG_SZ", currentVersion);
    WineRegAdd(std::string(runtimeKey) + "\\" + currentVersion, "JavaHome", "REG_SZ",
               javaHomeWindowsPath);
}

WineResult WinLaunch(const WinLaunchSpec& spec) {
    WineSpec wine;
    wine.program = spec.program;
    wine.args = spec.args;
    wine.cwd = spec.cwd;
    wine.unsetEnv = {"CLASSPATH", "JDK_ALTERNATE_VM", "_JAVA_LAUNCHER_DEBUG", "STUBJVM_LOG",
                     "STUBJVM_CREATE_RESULT", "STUBJVM_CLASSES", "STUBJVM_JARS", "STUBJVM_FAIL"};
    wine.env = spec.env;
    if (spec.trace) wine.env.push_back({"_JAVA_LAUNCHER_DEBUG", ""});
    return RunWine(wine);
}

std::string Crlf(const std::string& text) {
    std::string converted;
    for (char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

bool HasOnlyBox(const WineResult& result, const std::string& text) {
    EXPECT_EQ(1u, result.boxes.size());
    if (result.boxes.size() != 1) return false;
    const MessageBoxCall& box = result.boxes[0];
    EXPECT_EQ("00000000", box.owner);
    EXPECT_EQ("Java Virtual Machine Launcher", box.title);
    EXPECT_EQ("00000010", box.style);
    EXPECT_EQ(text, box.text);
    return box.owner == "00000000" && box.title == "Java Virtual Machine Launcher" &&
           box.style == "00000010" && box.text == text;
}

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
    return "<no main call>";
}

std::string MaskTimes(const std::string& text) {
    static const std::regex timing("(^|\n)-?[0-9]+ micro seconds");
    return std::regex_replace(text, timing, "$1T micro seconds");
}
