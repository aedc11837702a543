// Laying out launcher copies, jpif files and runtime homes for end-to-end
// launches of launcher.exe under Wine, with the stub VM library as the
// runtime's jvm.dll, and running them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../support/process.h"
#include "../support/winerig.h"

// A fresh Unix directory for one test, removed when the test binary ends.
std::string NewWinTestDir(const std::string& tag);

// Copies the built launcher.exe to dir/name and returns its Unix path.
std::string InstallWinLauncher(const std::string& dir, const std::string& name = "tool.exe");

// The Windows build's files. The tests run one variant of the launcher:
// "launcher" (windowed), or the one WINE_LAUNCHER_VARIANT names, such as
// "launcher-console".
std::string WinLauncherVariant();
std::string BuiltWinLauncher();            // build/win32/<variant>.exe
long RecordedWinPlainSize();               // build/win32/<variant>.plainsize
std::string ResReadTool();                 // fixtures/resread.exe
std::string StubVm(const std::string& variant = "full");  // fixtures/stubjvm/<variant>/jvm.dll
std::string RegSetTool();                  // fixtures/regset.exe

// A runtime home at dir (created): bin\java.dll (the probe file, an empty
// file), lib\i386\jvm.cfg holding jvmCfg, and for each type bin\<type>\jvm.dll,
// a copy of the stub VM (variant).
std::string MakeWinRuntimeHome(const std::string& dir, const std::string& jvmCfg,
                               const std::vector<std::string>& vmTypes = {"client"},
                               const std::string& variant = "full");

// Writes a jpif file: each row followed by CR LF, as a Windows editor saves it.
void WriteWinJpif(const std::string& path, const std::vector<std::string>& rows);

// The registry's record of the runtime: removed, or set to CurrentVersion
// and <version>\JavaHome (REG_SZ).
void ClearRegisteredRuntime();
void RegisterRuntime(const std::string& currentVersion, const std::string& javaHomeWindowsPath);

struct WinLaunchSpec {
    std::string program;  // Unix path of the launcher copy
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;  // added to the environment
    std::string cwd;
    bool trace = false;  // sets _JAVA_LAUNCHER_DEBUG
};

// Runs the launcher under Wine with the relay trace on. CLASSPATH,
// JDK_ALTERNATE_VM, _JAVA_LAUNCHER_DEBUG and the stub's variables are
// removed from the environment unless spec.env sets them.
WineResult WinLaunch(const WinLaunchSpec& spec);

// Text as the Windows launcher writes it to a stream: every "\n" as "\r\n".
std::string Crlf(const std::string& text);

// Expects exactly one message box with the launcher's owner, title and
// style, and the given text; returns whether it matched.
bool HasOnlyBox(const WineResult& result, const std::string& text);

// The lines of a text.
std::vector<std::string> Lines(const std::string& text);

// The stub VM's "option[..]=" lines, and its "main ..." line (or
// "<no main call>"), from its log.
std::vector<std::string> StubOptions(const std::string& logPath);
std::string StubMainLine(const std::string& logPath);

// The trace banner.
constexpr const char* kBanner = "----_JAVA_LAUNCHER_DEBUG----\n";

// Creates a directory and its parents.
void MakeDirs(const std::string& path);

// Timing lines carry a measured number: "<n> micro seconds ..." becomes
// "T micro seconds ...".
std::string MaskTimes(const std::string& text);
