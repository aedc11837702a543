// Laying out launcher copies, jpif files and runtime homes for end-to-end
// launches of the Linux launcher, and running them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../support/process.h"

// A fresh directory for one test, removed when the test binary ends.
std::string NewTestDir(const std::string& tag);

// Copies the built launcher to dir/name (mode 0755) and returns its path.
std::string InstallLauncher(const std::string& dir, const std::string& name = "tool");

// The machine's JDK the tests launch.
std::string JdkHome();

// dir/jdk: a copy of the JDK made of symlinks to its entries, with a bin
// directory of its own holding a launcher copy named name. Returns the
// launcher's path (the launcher home is then dir/jdk).
std::string InstallLauncherInJdkCopy(const std::string& dir, const std::string& name = "tool");

// A runtime home of the tests' own at dir: lib/libjava.so and
// lib/<type>/libjvm.so link to the real JDK's, lib/jvm.cfg holds jvmCfg,
// and lib/server/Xusage.txt holds xusage unless xusage is NULL.
std::string MakeRuntimeHome(const std::string& dir, const std::string& jvmCfg,
                            const std::vector<std::string>& vmTypes = {"server"},
                            const char* xusage = nullptr);

// Writes a jpif file from rows (each followed by a line feed).
void WriteJpif(const std::string& path, const std::vector<std::string>& rows);

struct LaunchSpec {
    std::string program;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;  // added to a clean environment
    std::string cwd;
    std::string argv0;  // argv[0] as given, when not the program path
    bool trace = false; // sets _JAVA_LAUNCHER_DEBUG
};

// Runs the launcher with an environment holding only PATH, LANG=C.UTF-8,
// the sanitizer options and spec.env (no CLASSPATH, no JDK_ALTERNATE_VM).
ProcessResult Launch(const LaunchSpec& spec);

// The message the POSIX launcher writes for a message box.
std::string Box(const std::string& text);

// The built launcher and its recorded plain size.
std::string BuiltLauncher();
long RecordedPlainSize();

// A path of the Java fixtures (app.jar, classes, version, ...).
std::string JavaFixture(const std::string& name);
