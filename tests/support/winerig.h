// Running Windows programs under Wine and observing their message boxes.
//
// The prefix is a 32-bit one (WINEARCH=win32), or a 64-bit one when the environment variable
// WINE_RIG_ARCH is "win64" (it runs 64-bit and 32-bit programs alike). The rig makes one prefix
// per test process, lazily on the first call, in a fresh directory
// under $WINE_RIG_ROOT (else $TMPDIR, else /tmp); about 5 s and 600 MB, removed at exit (kept if
// WINE_RIG_KEEP is set; its init.log tells what Wine said while it was being set up) or, after a
// crash, by the next rig set up in the same root (its Wine processes end by themselves). Register
// a Wine-heavy test executable with add_test (one process), not gtest_discover_tests (one process
// and one prefix per test). A hidden "anchor" program (cmd /c pause, its stdin a pipe that this
// process holds) keeps the wineserver, its services and Wine's desktop process (explorer.exe
// /desktop, started once at setup with its output to init.log) alive; `wineserver -k` at exit.
// Without it, Wine starts a desktop process on a program's first message box, which inherits the
// program's stderr and holds it open after the program exits: 1.2 to 14 s per launch instead of
// ~0.1 s. If this process dies, the anchor sees end of input, and Wine ends itself a few seconds
// after the last program (an explicit `wineserver -p N` would not: it never exits, so the rig
// does not use it). DISPLAY is unset, so MessageBoxA cannot show a window and returns -1 at once.
// Under Wine a -mwindows (GUI) program's stdout and stderr still are the Unix ones.
//
// What Wine 8 does, as found on Debian 12:
// - argv[0], GetModuleFileNameA and the program part of GetCommandLineA (quoted there) are the
//   full Windows path of the program, whichever form wine was given: `wine /abs/dir/prog.exe`,
//   `wine prog.exe`, `wine prog` or `wine ./prog.exe` in /abs/dir, `wine Z:\abs\dir\prog.exe` and
//   `wine z:/abs/dir/prog.exe` all give "Z:\abs\dir\prog.exe" (".exe" is added only to a bare
//   name: `wine /abs/dir/prog` fails with status 53). "." and ".." are resolved,
//   symlinks are not (a link reports the link's own path), the letter case is as typed, a path
//   inside the prefix's drive_c shows as "C:\...". WinePath() gives the same string.
// - Unix environment variables reach the program unchanged, except PATH: the program sees Wine's
//   own (C:\windows\system32;...); WINEPATH adds to it. TEMP is C:\users\<user>\Temp.
// - The exit code is reported modulo 256 (exit(300) gives status 44).
// - Relay trace lines go to the same Unix stderr as the program's own stderr. Wine writes each
//   trace line whole, in one write (a line is buffered per thread until its newline), so traces
//   never split a line of the program's; but the program's output need not end with a newline
//   before a trace line starts: msvcrt holds a partial line (no newline yet) until its next
//   newline or until exit, so "part" + exit gives "part0160:Ret  PE DLL (...)\n" in rawErr. The
//   parser takes a trace line to start at the beginning of a line or, inside a line, where
//   "XXXX:" (4 hex digits of thread id, optionally after a "PPPP:" pid and a "123.456:"
//   timestamp) is followed by "Call ", "Ret ", "Starting ", "trace:", "fixme:", "err:" or "warn:";
//   at a line start also "trace:ch:", "fixme:ch:", "err:ch:", "warn:ch:" (early lines, no thread
//   yet) and "wine: " (the loader, e.g. `wine: failed to open "x.exe": c0000135`, status 53).
//   Program output that itself looks like that is taken for Wine's.
// - Strings in a trace are escaped: \n \r \t \" \\ and \xNN (lower-case hex) for bytes below 0x20
//   or from 0x7f up; the text is decoded back to the program's bytes (its ANSI code page).
// - Wine TRUNCATES them: a string is cut once its escaped form reaches kWineTraceStringLimit
//   (291) bytes (an escape begun before that is finished, so up to 294), and "..." follows the
//   closing quote -- except when exactly one character was left out (a 292-letter text shows as
//   291 letters and no mark). So a text is known whole only if its escaped form is shorter than
//   291 bytes; textTruncated/titleTruncated are set when it was or may have been cut (a text of
//   exactly 291 escaped bytes is flagged though whole). No debug channel shows more (+all,
//   +msgbox, +dialog were tried): keep expected texts shorter, or compare their start.
// - Relay arguments are printed as hex numbers of at least 8 digits: a 32-bit program's as
//   "MessageBoxA(00000000,00407293 "text",00407100 "title",00000010)", a 64-bit program's with
//   longer pointers, "MessageBoxA(00000000,140007277 "text",1400070d0 "title",00000010)" (its
//   image lies at 0x140000000); a NULL owner and the style keep 8 digits on both.
// - `wine` is Wine's 32-bit loader: given a 64-bit program it hands it over to the 64-bit loader
//   through start.exe and ShellExecuteEx, which refuses a path of 260 characters or more
//   ("ShellExecuteEx failed: File not found", status 1). In a win64 prefix RunWine therefore
//   starts a PE32+ program it can find (a Unix path, or a Windows path on one of the prefix's
//   drives) with the 64-bit loader (/usr/lib/wine/wine64) directly; everything else with `wine`.
// - In a win64 prefix the registry has a 32-bit and a 64-bit view of HKLM\Software; each
//   program reads its own. `wine reg` without /reg:32 or /reg:64 writes the 32-bit view, and
//   LoadLibraryA of a library of the other architecture fails with error 193.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

constexpr std::size_t kWineTraceStringLimit = 291;

struct MessageBoxCall {
  std::string owner;  // "00000000"
  std::string text, title;  // decoded; empty for a NULL pointer
  std::string style;  // "00000010" (MB_ICONERROR)
  bool textTruncated = false, titleTruncated = false;  // cut, or maybe cut, by Wine (see above)
  // Not a box: a message the program wrote to its stderr in place of one (owner and style
  // empty). The rig never sets it; a caller that knows the program's form of such a message
  // does (the launcher tests' console variant).
  bool onStandardError = false;
};

struct WineResult {
  int status = -1;
  std::string out;     // the program's stdout, byte-exact
  std::string err;     // the program's own stderr with Wine's lines removed, byte-exact (CR LF)
  std::string rawErr;  // everything that came on stderr
  std::vector<MessageBoxCall> boxes;
  // The program's own stderr lines (without "\r\n" / "\n") and "BOX:<text>" markers, in the order
  // they appeared. A partial line followed by a box is one event before the box and the rest of
  // the line another after it.
  std::vector<std::string> errEvents;
};

struct WineSpec {
  std::string program;  // given to wine as is: a Unix path (absolute, or relative to cwd) or "Z:\\..."
  std::vector<std::string> args;
  std::string cwd;  // Unix directory; empty = inherit
  std::vector<std::pair<std::string, std::string>> env;  // extra Unix env vars (they win over the rig's,
                                                         // WINEDEBUG included)
  std::vector<std::string> unsetEnv;
  bool relay = true;  // WINEDEBUG=-all,+relay (needed for boxes); else -all
  // The program writes to a stream whenever it ends with status 1 (reg, the rig's own tools, the
  // pack command): such an end without a byte on either stream is Wine's loader losing the start
  // (see RunWine), with or without relay, and the start is tried again.
  bool speaksWhenItFails = false;
  int timeoutSeconds = 120;
};

WineResult RunWine(const WineSpec& run);

// The loader that starts the program in this Unix file: `wine`, or in a win64 prefix for a
// PE32+ image the 64-bit loader itself. `wine` would hand such a program over through
// start.exe and ShellExecuteEx, a hop that refuses long paths and, under load, now and then
// fails on its own ("ShellExecuteEx failed: Internal error."). A test that starts a program
// without RunWine (to join its streams, say) starts it with this.
std::string WineLoaderFor(const std::string& file);

// Splits a stderr captured under the rig into the fields above (everything but status and out).
void ParseWineErr(const std::string& rawErr, WineResult& result);

// The prefix's architecture: "win32" (the default) or "win64", as WINE_RIG_ARCH says.
std::string WineRigArch();

// The registry view reg works in: reg's own (no option), or the 32-bit or the 64-bit one
// (/reg:32, /reg:64; they differ in a win64 prefix only).
enum class WineRegView { kDefault, k32, k64 };

// `wine reg add <key> /v <value> /t <type> /d <data> /f` (empty value: the key's default value),
// with the view's option; throws if reg fails. Keys are written in full, e.g.
// "HKLM\\Software\\JavaSoft".
void WineRegAdd(const std::string& key, const std::string& value, const std::string& type,
                const std::string& data, WineRegView view = WineRegView::kDefault);
// `wine reg delete <key> /f`, with the view's option; a missing key is not an error.
void WineRegDelete(const std::string& key, WineRegView view = WineRegView::kDefault);

// "Z:\\abs\\path" for a Unix path (relative ones against the current directory, "." and ".."
// resolved lexically).
std::string WinePath(const std::string& unixPath);

// The prefix directory (set up on first use).
std::string WinePrefix();

// The WINEDLLOVERRIDES every program runs with. A test that has Wine load
// only a real copy of one of its own libraries (a C runtime the test
// ships) adds "<name>=n" to it: Wine then refuses its own placeholder file
// of that library in the system directory, as a machine without it would.
std::string WineRigDllOverrides();
