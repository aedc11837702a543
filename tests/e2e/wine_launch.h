// Laying out launcher copies, jpif files and runtime homes for end-to-end
// launches of launcher.exe under Wine, with the stub VM library as the
// runtime's jvm.dll, and running them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../support/process.h"
#include "../support/winerig.h"
// Little-endian fields of an image's or an archive's bytes (Get32, Put32),
// and archives built in memory.
#include "../support/zipwriter.h"

// The release file of a runtime of Java 17, as the stub runtimes' tests
// write it.
const std::string kRelease17 = "JAVA_VERSION=\"17.0.2\"\r\nJAVA_RUNTIME_VERSION=\"17.0.2+8\"\r\n";

// A fresh Unix directory for one test, removed when the test binary ends.
std::string NewWinTestDir(const std::string& tag);

// Copies the built launcher.exe to dir/name and returns its Unix path.
std::string InstallWinLauncher(const std::string& dir, const std::string& name = "tool.exe");

// The Windows build under test. Its architecture is "win32" (32-bit, i686: the
// default), or the one WINE_LAUNCHER_ARCH names, "win64" (64-bit, x86_64),
// which runs in a win64 prefix (WINE_RIG_ARCH=win64). The tests run one
// variant of the launcher: "launcher" (windowed), or the one
// WINE_LAUNCHER_VARIANT names, such as "launcher-console".
std::string WinLauncherArch();
std::string WinLauncherVariant();
// Whether the variant under test is a console variant, which writes its
// messages to stderr instead of showing boxes.
bool WinLauncherIsConsole();
std::string WinBuildDir(const std::string& arch = WinLauncherArch());  // build/win32 or build/win64
bool WinBuildGiven(const std::string& arch);  // whether the tests were given that build
std::string BuiltWinLauncher();            // <build>/<variant>.exe
long RecordedWinPlainSize();               // <build>/<variant>.plainsize
std::string ResReadTool();                 // fixtures/resread.exe
// resread.exe run with these arguments (no relay trace): what the system's
// resource and version functions read from an executable.
WineResult ResRead(const std::vector<std::string>& args);
std::string StubVm(const std::string& variant = "full");  // fixtures/stubjvm/<variant>/jvm.dll
std::string RegSetTool();                  // fixtures/regset.exe
std::string SpawnTool();                   // fixtures/spawn.exe

// The runtime's name of the launcher's architecture: "i386" or "amd64".
std::string WinRuntimeArch();
// The runtime's jvm.cfg: its Unix path in the home homeUnix, and its Windows
// path in the home homeWindows (homeWindows\lib\<arch>\jvm.cfg).
std::string WinVmConfigFile(const std::string& homeUnix);
std::string WinVmConfigPath(const std::string& homeWindows);

// A runtime home at dir (created): bin\java.dll (the probe file, an empty
// file), lib\<arch>\jvm.cfg holding jvmCfg, and for each type bin\<type>\jvm.dll,
// a copy of the stub VM (variant).
std::string MakeWinRuntimeHome(const std::string& dir, const std::string& jvmCfg,
                               const std::vector<std::string>& vmTypes = {"client"},
                               const std::string& variant = "full");

// Writes a jpif file: each row followed by CR LF, as a Windows editor saves it.
void WriteWinJpif(const std::string& path, const std::vector<std::string>& rows);

// The registry view the launcher under test reads: a 32-bit launcher in its
// win32 prefix the only one (reg's default), a 64-bit one the 64-bit view.
WineRegView LauncherRegView();
// WineRegAdd in the launcher's view.
void LauncherRegAdd(const std::string& key, const std::string& value, const std::string& type,
                    const std::string& data);

// The registry's record of the runtime: removed (from both views in a win64
// prefix), or set to CurrentVersion and <version>\JavaHome (REG_SZ), in the
// launcher's view unless another is given.
void ClearRegisteredRuntime();
void RegisterRuntime(const std::string& currentVersion, const std::string& javaHomeWindowsPath);
void RegisterRuntime(const std::string& currentVersion, const std::string& javaHomeWindowsPath,
                     WineRegView view);

struct WinLaunchSpec {
    std::string program;  // Unix path of the launcher copy
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;  // added to the environment
    std::string cwd;
    bool trace = false;  // sets _JAVA_LAUNCHER_DEBUG
};

// Runs the launcher under Wine with the relay trace on. CLASSPATH,
// JDK_ALTERNATE_VM, _JAVA_LAUNCHER_DEBUG and the stub's variables are
// removed from the environment unless spec.env sets them. The result is
// read as RunWineLauncher reads it.
WineResult WinLaunch(const WinLaunchSpec& spec);

// The launcher's message (every message ends the launch, so there is at
// most one) is a box in the windowed launcher and a line on stderr in the
// console variant: "Java Virtual Machine Launcher: <text>\n", the text as it
// stands (line feeds included), ending in a bare line feed where the
// launcher's other lines end in CR LF, written last. For a console variant
// RunWine's result is read so that the tests' expectations hold for both:
// that stderr text is taken off the end of err and of errEvents, and
// recorded in boxes (onStandardError set) and as the "BOX:<text>" event.
// A stderr text of any other form, or anywhere else, stays in err, where
// the tests' expected stderr then fails; a real box of a console variant
// stays in boxes, where HasOnlyBox then fails.
WineResult RunWineLauncher(const WineSpec& spec);

// Text as the Windows launcher writes it to a stream: every "\n" as "\r\n".
std::string Crlf(const std::string& text);

// Expects exactly one message box with the launcher's owner, title and
// style, and the given text; returns whether it matched. For a console
// variant: exactly one message with that text written to stderr instead,
// and no box.
bool HasOnlyBox(const WineResult& result, const std::string& text);

// The lines of a text.
std::vector<std::string> Lines(const std::string& text);

// The stub VM's "option[..]=" lines, and its "main ..." line (or
// "<no main call>"), from its log.
std::vector<std::string> StubOptions(const std::string& logPath);
std::string StubMainLine(const std::string& logPath);

// The trace banner.
constexpr const char* kBanner = "----_JAVA_LAUNCHER_DEBUG----\n";

// The mode a launcher copy starts in, as the stub VM sees it.
enum class StartMode { Jpif, None, Jar };

// Launches tool (its Unix path) in trace mode from dir with the user's
// argument "u", the stub VM logging to log, and checks that it started in
// mode: jpif mode runs app/Main with the jpif file's row "r" and then "u";
// embedded-jar mode runs the jar that is tool itself (the stub reads its
// Main-Class as app.Main) with "u" alone; no mode ends silently with
// status 6 after the trace banner. The jpif file, when there is one, names
// the runtime as its first row and then "app.Main", "r".
void ExpectStartMode(const std::string& tool, const std::string& dir, const std::string& log, StartMode mode);

// Creates a directory and its parents.
void MakeDirs(const std::string& path);

// Timing lines carry a measured number: "<n> micro seconds ..." becomes
// "T micro seconds ...".
std::string MaskTimes(const std::string& text);

// Removes Wine's placeholder files of its own copy of library (such as
// vcruntime140.dll) from the prefix's system directory (and, in a 64-bit
// prefix, the 32-bit one): a library Wine must load from a real copy
// (WINEDLLOVERRIDES <name>=n) that only they hold does not load there, but
// they are files the launch log would count as present. Together they
// stand for a machine without that library.
void RemoveWinePlaceholders(const std::string& library);

// The lines of the launch log at path (a Unix path), each without its
// process id, its time and its CR; none when there is no log.
std::vector<std::string> LaunchLogFacts(const std::string& path);

// The bytes as lower-case hex digits, two for each byte ("4a00" for "J\0").
std::string Hex(const std::string& bytes);

// ---- Code signing ---------------------------------------------------------

// Where the security directory's size field lies in a PE image (its offset
// field is the 4 bytes before it).
size_t SecuritySizeField(const std::string& image);

// Where the machine field lies in a PE image.
size_t MachineField(const std::string& image);

// A self-signed code-signing certificate of the tests' own and its key, made
// with openssl once per test process: the paths of cert.pem and key.pem.
struct SigningIdentity {
    std::string certificate, key;
};
const SigningIdentity& TestSigningIdentity();

// Signs the executable in with osslsigncode and the test certificate,
// writing out; throws when osslsigncode fails.
void SignExecutable(const std::string& in, const std::string& out);

// osslsigncode verify of path against the test certificate as the only CA.
ProcessResult VerifySignature(const std::string& path);
