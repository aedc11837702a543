#include "posix_rig.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace {
std::vector<std::string>& CreatedDirs() {
    static std::vector<std::string> dirs;
    static bool registered = false;
    if (!registered) {
        registered = true;
        atexit([] {
            if (getenv("KEEP_TEST_DIRS") == nullptr)
                for (const std::string& dir : CreatedDirs()) RemoveTree(dir);
        });
    }
    return dirs;
}
}  // namespace

std::string NewTestDir(const std::string& tag) {
    std::string dir = MakeTempDir(tag);
    CreatedDirs().push_back(dir);
    return dir;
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

std::string InstallLauncherInJdkCopy(const std::string& dir, const std::string& name) {
    std::string home = dir + "/jdk";
    mkdir(home.c_str(), 0755);
    DIR* jdk = opendir(JdkHome().c_str());
    if (jdk == nullptr) throw std::runtime_error("cannot read " + JdkHome());
    while (dirent* entry = readdir(jdk)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "bin") continue;
        Symlink(JdkHome() + "/" + name, home + "/" + name);
    }
    closedir(jdk);
    mkdir((home + "/bin").c_str(), 0755);
    return InstallLauncher(home + "/bin", name);
}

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
    process.argv.push_back(spec.argv0.empty() ? spec.program : spec.argv0);
    for (const std::string& arg : spec.args) process.argv.push_back(arg);
    if (!spec.argv0.empty()) process.argv0Override = spec.program;
    process.cwd = spec.cwd;
    process.clearEnv = true;
    const char* path = getenv("PATH");
    process.setEnv.push_back({"PATH", path != nullptr ? path : "/usr/bin:/bin"});
    process.setEnv.push_back({"LANG", "C.UTF-8"});
    process.setEnv.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
    if (spec.trace) process.setEnv.push_back({"_JAVA_LAUNCHER_DEBUG", ""});
    for (const auto& entry : spec.env) process.setEnv.push_back(entry);
    return RunProcess(process);
}

std::string Box(const std::string& text) {
    return "Java Virtual Machine Launcher: " + text + "\n";
}

std::string JavaFixture(const std::string& name) {
    return std::string(JAVA_FIXTURES) + "/" + name;
}
