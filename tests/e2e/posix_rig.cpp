/*
 * Builds the file layouts an end-to-end launch needs, runs the launcher in them and spells out the
 * text it is expected to print. A test makes a directory, installs a launcher copy in it, writes
 * the jpif file beside that copy and calls Launch, which turns a LaunchSpec into a ProcessSpec.
 * Traced output goes through MaskTimings before it is compared with text from helpers such as
 * JpifTrace. Apart from one compiled pattern, what lasts between calls is the files on disk.
 */
#include "posix_rig.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <stdexcept>


std::string NewTestDir(const std::string& tag) {
    return MakeTempDirRemovedAtExit(tag);
}

std::string BuiltLauncher() {
    return LAUNCHER_PATH;
}

long RecordedPlainSize() {
    return std::stol(ReadFile(LAUNCHER_PLAINSIZE_FILE));
}

std::string InstallLauncher(const std::string& dir, const std::string& name) {
    std::string path = dir + "/" + name;
    CopyFile(BuiltLauncher(), path, 0755);
    return path;
}

std::string JdkHome() {
    return TEST_JDK_HOME;
}

std::string Temurin25Home() {
    const std::string home = "/usr/lib/jvm/temurin-25-jdk-amd64";
    struct stat status;
    return stat((home + "/release").c_str(), &status) == 0 ? home : "";
}

// bin has to be a real directory: through a link, a launcher installed there would be written into
// the JDK itself.
std::string MakeJdkCopy(const std::string& home, const std::string& jdk) {
    mkdir(home.c_str(), 0755);
    DIR* entries = opendir(jdk.c_str());
    if (entries == nullptr) throw std::runtime_error("cannot read " + jdk);
    while (dirent* entry = readdir(entries)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "bin") continue;
        Symlink(jdk + "/" + name, home + "/" + name);
    }
    closedir(entries);
    mkdir((home + "/bin").c_str(), 0755);
    return home;
}

std::string InstallLauncherInJdkCopy(const std::string& dir, const std::string& name,
                                     const std::string& jdk) {
    return InstallLauncher(MakeJdkCopy(dir + "/jdk", jdk) + "/bin", name);
}

// Every type links to the one server libjvm.so, so a home with "client" and "server" can start
// either. The unchecked mkdir calls let dir exist already, as when a test turns the launcher home
// itself into a runtime.
std::string MakeRuntimeHome(const std::string& dir, const std::string& jvmCfg,
                            const std::vector<std::string>& vmTypes, const char* xusage) {
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/lib").c_str(), 0755);
    Symlink(JdkHome() + "/lib/libjava.so", dir + "/lib/libjava.so");
    WriteFile(dir + "/lib/jvm.cfg", jvmCfg);
    for (const std::string& type : vmTypes) {
        mkdir((dir + "/lib/" + type).c_str(), 0755);
        Symlink(JdkHome() + "/lib/server/libjvm.so", dir + "/lib/" + type + "/libjvm.so");
    }
    // Makes lib/server even when vmTypes does not name it; the directory then holds the text but
    // no VM library.
    if (xusage != nullptr) {
        mkdir((dir + "/lib/server").c_str(), 0755);
        WriteFile(dir + "/lib/server/Xusage.txt", xusage);
    }
    return dir;
}

void WriteJpif(const std::string& path, const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    WriteFile(path, text);
}

ProcessResult Launch(const LaunchSpec& spec) {
    ProcessSpec process;
    // With spec.argv0 set, argv[0] carries that text and the program path travels in
    // argv0Override; otherwise argv[0] is the program path.
    process.argv.push_back(spec.argv0.empty() ? spec.program : spec.argv0);
    for (const std::string& arg : spec.args) process.argv.push_back(arg);
    if (!spec.argv0.empty()) process.argv0Override = spec.program;
    process.cwd = spec.cwd;
    process.clearEnv = true;
    const char* path = getenv("PATH");
    process.setEnv.push_back({"PATH", path != nullptr ? path : "/usr/bin:/bin"});
    process.setEnv.push_back({"LANG", "C.UTF-8"});
    // A leak report would add text to the standard error and change the exit status, and the tests
    // compare both exactly.
    process.setEnv.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
    // The value is empty, so the variable's presence alone has to turn the trace on.
    if (spec.trace) process.setEnv.push_back({"_JAVA_LAUNCHER_DEBUG", ""});
    for (const auto& entry : spec.env) process.setEnv.push_back(entry);
    process.outputFile = spec.outputFile;
    process.runAsUser = spec.runAsUser;
    process.runAsGroup = spec.runAsGroup;
    process.addressSpaceLimit = spec.addressSpaceLimit;
    process.timeoutSeconds = spec.timeoutSeconds;
    return RunProcess(process);
}

std::string ChosenHome(const std::string& out) {
    const std::string prefix = "JRE path is ";
    size_t at = out.find(prefix);
    if (at == std::string::npos) return "<none>";
    size_t end = out.find('\n', at);
    // For "JRE path is /rt\n" at is 0, the prefix 12 long and end 15, which leaves 3 characters,
    // "/rt".
    return out.substr(at + prefix.size(), end - at - prefix.size());
}

std::string Box(const std::string& text) {
    return "Java Virtual Machine Launcher: " + text + "\n";
}

std::string JavaFixture(const std::string& name) {
    return std::string(JAVA_FIXTURES) + "/" + name;
}

std::string Real(const std::string& path) {
    // Given a null buffer, realpath allocates the result, which is freed here once copied. The
    // path must exist, so directories are made before they are resolved.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) throw std::runtime_error("realpath failed for " + path);
    std::string result = resolved;
    free(resolved);
    return result;
}

void MakeDir(const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("mkdir failed for " + path);
}

// Timing lines carry a number that varies from run to run: it becomes "N"
// (only on lines that have the timing form, so a missing number still fails).
std::string MaskTimings(const std::string& text) {
    // The group begins with the blank, so "-12 micro seconds to parse jvm.cfg" becomes "N micro
    // seconds to parse jvm.cfg". A line with other text before the number stays as it is.
    static const std::regex timing("-?[0-9]+( micro seconds to .*)");
    std::string result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, (end == std::string::npos ? text.size() : end) - start);
        std::smatch match;
        if (line.find(" micro seconds to ") != std::string::npos &&
            std::regex_match(line, match, timing))
            line = "N" + match[1].str();
        result += line;
        // A missing final line feed stays missing, so a comparison still notices it.
        if (end != std::string::npos) result += "\n";
        start = next;
    }
    return result;
}

// Trace output of the jpif reader: the banner, each row echoed, the time.
std::string JpifTrace(const std::vector<std::string>& rows) {
    std::string out = kBanner;
    for (size_t i = 0; i < rows.size(); i++)
        out += "java.cfg[" + std::to_string(i) + "] = ->" + rows[i] + "<-\n";
    return out + "N micro seconds to parse java.cfg\n";
}



// The code points of a UTF-8 text.
std::vector<unsigned> CodePoints(const std::string& text) {
    std::vector<unsigned> points;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        // The lead byte alone decides the length, so the text must be well-formed UTF-8. For C3
        // A9, extra is 1, the mask 0x1F leaves 3, and (3 << 6) | 0x29 gives E9.
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        unsigned point = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; k++) point = (point << 6) | ((unsigned char)text[i + k] & 0x3F);
        points.push_back(point);
        i += 1 + extra;
    }
    return points;
}

std::string AppOutputWithCommand(const std::vector<std::string>& args, const std::string& classPath,
                                 const std::string& command) {
    std::string shown = "args=", points = "codepoints=";
    static const char hex[] = "0123456789abcdef";
    for (const std::string& arg : args) {
        shown += "[" + arg + "]";
        points += "[";
        for (unsigned point : CodePoints(arg)) {
            std::string digits;
            // Digits are put in front, lowest first: 233 gives "9", then "e9". The loop runs at
            // least once, so code point 0 shows as "0".
            do {
                digits.insert(digits.begin(), hex[point % 16]);
                point /= 16;
            } while (point != 0);
            points += digits + " ";
        }
        points += "]";
    }
    return shown + "\n" + points + "\ncount=" + std::to_string(args.size()) +
           "\njava.class.path=" + classPath + "\nsun.java.command=" + command + "\n";
}

std::string AppOutput(const std::vector<std::string>& args, const std::string& classPath,
                      const std::string& mainName) {
    std::string command = mainName;
    // Joined by single blanks without quoting: {"a b"} and {"a", "b"} give the same command, and
    // the bracketed list and the count tell them apart.
    for (const std::string& arg : args) command += " " + arg;
    return AppOutputWithCommand(args, classPath, command);
}

AppDir NewAppDir(const std::string& tag, const std::string& sub,
                 const std::string& exe) {
    AppDir a;
    a.dir = Real(NewTestDir(tag));
    a.appDir = a.dir + "/" + sub;
    MakeDir(a.appDir);
    a.tool = InstallLauncher(a.appDir, exe);
    return a;
}

std::string ReleaseValue(const std::string& home, const std::string& name) {
    std::smatch match;
    std::string text = ReadFile(home + "/release");
    // Group 1 ties the name to the start of a line, so a longer name ending in it does not match;
    // the value is group 2. The name goes into the pattern unescaped.
    if (!std::regex_search(text, match, std::regex("(^|\n)" + name + "=\"([^\"]*)\"")))
        throw std::runtime_error(name + " missing from " + home + "/release");
    return match[2].str();
}
