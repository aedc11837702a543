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

// Temurin 25, where the machine has it (an empty text where not).
std::string Temurin25Home();

// home (created): a copy of the JDK jdk made of symlinks to its entries but
// bin, with an empty bin directory of its own. Returns home.
std::string MakeJdkCopy(const std::string& home, const std::string& jdk);

// dir/jdk: a copy of the JDK made of symlinks to its entries, with a bin
// directory of its own holding a launcher copy named name. Returns the
// launcher's path (the launcher home is then dir/jdk).
std::string InstallLauncherInJdkCopy(const std::string& dir, const std::string& name = "tool",
                                     const std::string& jdk = JdkHome());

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
    std::string outputFile;  // when set: both streams appended to this one file, none captured
    int runAsUser = -1;      // when not -1: run as this user id and group id
    int runAsGroup = -1;
    unsigned long addressSpaceLimit = 0;  // when not 0: the launch's RLIMIT_AS in bytes
    int timeoutSeconds = 120;             // a launch still running then is killed (status 124)
};

// Runs the launcher with an environment holding only PATH, LANG=C.UTF-8,
// the sanitizer options and spec.env (no CLASSPATH, no JDK_ALTERNATE_VM).
ProcessResult Launch(const LaunchSpec& spec);

// The message the POSIX launcher writes for a message box.
std::string Box(const std::string& text);

// What the Linux launcher writes on its standard error when the old way
// finds no runtime: it has no registry, and no libjava.so is around it.
const std::string kNoRegistry =
    "Error opening registry key 'Software\\JavaSoft\\Java Runtime Environment'\n"
    "Error: could not find libjava.so\n";

// The runtime home a traced launch chose ("JRE path is <home>"), or
// "<none>" when the trace names none.
std::string ChosenHome(const std::string& out);

// The built launcher and its recorded plain size.
std::string BuiltLauncher();
long RecordedPlainSize();

// A path of the Java fixtures (app.jar, classes, version, ...).
std::string JavaFixture(const std::string& name);

// The quoted value of the line name="..." in the release file of the runtime
// at home, read by the test itself; throws when there is none.
std::string ReleaseValue(const std::string& home, const std::string& name);

// The trace banner.
constexpr const char* kBanner = "----_JAVA_LAUNCHER_DEBUG----\n";

// The path with every symlink resolved.
std::string Real(const std::string& path);

// Makes one directory (mode 0755); throws when it cannot.
void MakeDir(const std::string& path);

// Timing lines carry a number that varies from run to run: it becomes "N"
// (only on lines that have the timing form, so a missing number still fails).
std::string MaskTimings(const std::string& text);

// Trace output of the jpif reader: the banner, each row echoed, the time
// (masked as MaskTimings does).
std::string JpifTrace(const std::vector<std::string>& rows);

// The code points of a UTF-8 text.
std::vector<unsigned> CodePoints(const std::string& text);

// What app.Main prints for these arguments and properties: its arguments,
// their code points, their count, java.class.path and sun.java.command.
std::string AppOutputWithCommand(const std::vector<std::string>& args, const std::string& classPath,
                                 const std::string& command);

// The same when sun.java.command is mainName followed by the arguments.
std::string AppOutput(const std::vector<std::string>& args, const std::string& classPath,
                      const std::string& mainName);

// A test directory with the launcher in a subdirectory of it, so that the
// launcher home (the test directory) holds no runtime.
struct AppDir {
    std::string dir;     // the test directory, its real path
    std::string appDir;  // where the launcher lies
    std::string tool;    // the launcher
};

AppDir NewAppDir(const std::string& tag, const std::string& sub = "app",
                 const std::string& exe = "tool");
