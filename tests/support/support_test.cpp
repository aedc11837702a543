// Self-test of the test support: RunProcess, the file helpers and the Wine rig.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "process.h"
#include "winerig.h"

namespace {

using Clock = std::chrono::steady_clock;

ProcessSpec Sh(const std::string& script) {
  ProcessSpec p;
  // With sh -c, arguments appended after the script become $0, $1 and so on, which a test can use
  // to pass text without quoting it into the script.
  p.argv = {"/bin/sh", "-c", script};
  return p;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// ---- RunProcess ----

TEST(RunProcess, ExitStatusAndSeparateStreams) {
  ProcessResult r = RunProcess(Sh("echo out1; echo err1 >&2; printf out2; exit 3"));
  EXPECT_EQ(r.status, 3);
  // out2 is printed without a line feed, so this also shows that captured text is not completed or
  // trimmed.
  EXPECT_EQ(r.out, "out1\nout2");
  EXPECT_EQ(r.err, "err1\n");
}

TEST(RunProcess, LeavesOutOnlyTheVmsPerfDataWarningLines) {
  const std::string warning =
      "[0.006s][warning][perf,memops] Cannot use file /tmp/hsperfdata_root/30559 because it is "
      "locked by another process (errno = 11)";
  // Near misses stay: another tag, another level, a line that only holds the text.
  const std::string kept =
      "a\n[0.006s][warning][cds] x\n[0.1s][info][perf,memops] y\nz " + warning + "\n";
  // Prints the warning line, then kept as it is, then the warning again and a b without line feed;
  // stderr gets the warning twice, the second time unfinished. With the warning lines gone, kept
  // followed by b must remain on stdout and nothing on stderr.
  ProcessSpec p = Sh("printf '%s\\n' \"$1\"; printf '%s' \"$2\"; printf '%s\\nb' \"$1\"; "
                     "printf '%s\\n%s' \"$1\" \"$1\" >&2");
  // The extra "sh" fills $0, so that warning is $1 and kept is $2.
  p.argv.insert(p.argv.end(), {"sh", warning, kept});
  ProcessResult r = RunProcess(p);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(kept + "b", r.out);
  EXPECT_EQ("", r.err);  // a last line without its line feed goes too
}

TEST(RunProcess, KilledBySignalGives128PlusSignal) {
  // $$ is the shell's own process id, so the shell dies by the signal instead of exiting: 128 + 15
  // = 143.
  EXPECT_EQ(RunProcess(Sh("kill -TERM $$")).status, 128 + SIGTERM);
}

TEST(RunProcess, LargeOutputOnBothStreamsDoesNotDeadlock) {
  // Each block is larger than a Linux pipe's usual 65536 bytes, and the streams alternate. A
  // reader that finished one stream before turning to the other would leave the shell blocked in a
  // write, and the run would end in a timeout.
  ProcessResult r = RunProcess(
      Sh("head -c 300000 /dev/zero >&2; head -c 200000 /dev/zero; head -c 300000 /dev/zero >&2"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.size(), 200000u);
  EXPECT_EQ(r.err.size(), 600000u);
}

TEST(RunProcess, SetsAndUnsetsEnvironment) {
  // ${HOME-unset}, without a colon, gives the word unset only when the variable does not exist; an
  // empty HOME would print nothing and fail the test.
  ProcessSpec p = Sh("echo \"$RIG_FOO|${HOME-unset}\"");
  p.setEnv = {{"RIG_FOO", "bar baz"}};
  p.unsetEnv = {"HOME"};
  EXPECT_EQ(RunProcess(p).out, "bar baz|unset\n");
}

TEST(RunProcess, ClearEnvLeavesOnlyWhatIsSet) {
  ProcessSpec p;
  // env is run directly because a shell in between may add variables of its own, such as PWD, and
  // the output must be exactly the one line.
  p.argv = {"/usr/bin/env"};
  p.clearEnv = true;
  p.setEnv = {{"A", "1"}};
  EXPECT_EQ(RunProcess(p).out, "A=1\n");
}

TEST(RunProcess, SearchPathUsesTheChildsPath) {
  std::string dir = MakeTempDir("rig-path");
  WriteFile(dir + "/rig-hello", "#!/bin/sh\necho hello from path\n");
  // WriteFile leaves the new file without execute permission, and execvp would then refuse it.
  chmod((dir + "/rig-hello").c_str(), 0755);
  ProcessSpec p;
  p.argv = {"rig-hello"};
  p.searchPath = true;
  p.clearEnv = true;
  // The new directory is in the child's PATH only, so finding the script proves that the search
  // did not use the test process's PATH.
  p.setEnv = {{"PATH", dir + ":/bin:/usr/bin"}};
  ProcessResult r = RunProcess(p);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "hello from path\n");
  p.searchPath = false;  // execv: "rig-hello" is then relative to the cwd, where it is not
  EXPECT_EQ(RunProcess(p).status, 127);
  RemoveTree(dir);
}

TEST(RunProcess, RunsInTheGivenDirectory) {
  std::string dir = MakeTempDir("rig-cwd");
  ProcessSpec p = Sh("pwd -P");
  p.cwd = dir;
  // pwd -P prints the path with symlinks resolved, so the expected side has to be resolved too in
  // case the temporary directory lies behind a link.
  EXPECT_EQ(RunProcess(p).out, std::filesystem::canonical(dir).string() + "\n");
  RemoveTree(dir);
}

TEST(RunProcess, Argv0OverridePassesArgv0AsGiven) {
  ProcessSpec p;
  // /proc/$$/cmdline separates the arguments with NUL bytes; tr turns these into line feeds, and
  // head keeps the first, which is argv[0]. The doubled backslashes leave \000 and \n for tr to
  // interpret.
  p.argv = {"myapp", "-c", "tr '\\000' '\\n' < /proc/$$/cmdline | head -n 1"};
  p.argv0Override = "/bin/sh";
  ProcessResult r = RunProcess(p);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "myapp\n");
}

TEST(RunProcess, ExecFailureGives127) {
  ProcessSpec p;
  p.argv = {"/nonexistent/program"};
  ProcessResult r = RunProcess(p);
  EXPECT_EQ(r.status, 127);
  // The message comes from the child itself, after its stderr was moved onto the pipe, which is
  // why it arrives in err and names the path tried.
  EXPECT_NE(r.err.find("/nonexistent/program"), std::string::npos) << r.err;
}

TEST(RunProcess, TimeoutKillsTheProcessGroup) {
  // wait keeps the shell alive until the timeout, and the printed number is the process id of the
  // sleep, which belongs to the same process group.
  ProcessSpec p = Sh("sleep 60 & echo $!; wait");
  p.timeoutSeconds = 1;
  auto start = Clock::now();
  ProcessResult r = RunProcess(p);
  // The bound is loose on purpose for a loaded machine: it only has to be far from the 60 s the
  // sleep would take.
  EXPECT_LT(Seconds(start), 10);
  EXPECT_EQ(r.status, 124);
  EXPECT_NE(r.err.find("timed out"), std::string::npos) << r.err;
  pid_t background = std::stoi(r.out);
  auto gone = [&] {  // killed, or a zombie: this machine's init does not always reap
    std::ifstream stat("/proc/" + std::to_string(background) + "/stat");
    std::string line;
    // The state letter follows the closing parenthesis of the command name, so ") Z" means a
    // zombie; no readable line means that the process entry is gone.
    return !std::getline(stat, line) || line.find(") Z") != std::string::npos;
  };
  // The sleep is not a child of this process, so it cannot be waited for; it is polled for up to
  // 100 times 20 ms, about 2 s.
  for (int i = 0; i < 100 && !gone(); ++i) usleep(20000);
  EXPECT_TRUE(gone());
}

TEST(RunProcess, StopsReadingWhenALeftoverHoldsTheOutput) {
  // Without wait the shell exits at once with status 0, while the sleep keeps the inherited pipe
  // ends open. Only the drain limit can then end the read loop.
  ProcessSpec p = Sh("sleep 60 & echo $!");
  p.drainSeconds = 1;
  auto start = Clock::now();
  ProcessResult r = RunProcess(p);
  EXPECT_LT(Seconds(start), 10);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("still held open"), std::string::npos) << r.err;
  // RunProcess kills the group on a timeout only, not when the drain time ends, so the leftover
  // sleep has to be ended here.
  kill(std::stoi(r.out), SIGKILL);
}

TEST(RunProcess, OutputFileReceivesBothStreams) {
  std::string dir = MakeTempDir("rig-outfile");
  ProcessSpec p = Sh("echo one; echo two >&2");
  p.outputFile = dir + "/log";
  // Existing content shows that the file is appended to and not truncated.
  WriteFile(p.outputFile, "before\n");
  ProcessResult r = RunProcess(p);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // Both streams go to the same open file, so the lines stand in the order written, which two
  // separate pipes could not show.
  EXPECT_EQ(ReadFile(p.outputFile), "before\none\ntwo\n");
  RemoveTree(dir);
}

// ---- file helpers ----

TEST(FileHelpers, WriteReadCopySymlinkRemove) {
  std::string dir = MakeTempDir("rig-files");
  std::string other = MakeTempDir("rig-files");
  EXPECT_NE(dir, other);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  // The length is given because the bytes contain a NUL, at which the plain constructor would
  // stop: a, NUL, b, CR, LF and 0xff make 6.
  const std::string bytes("a\0b\r\n\xff", 6);
  WriteFile(dir + "/f", bytes);
  EXPECT_EQ(ReadFile(dir + "/f"), bytes);
  CopyFile(dir + "/f", dir + "/g", 0700);
  EXPECT_EQ(ReadFile(dir + "/g"), bytes);
  struct stat st;
  ASSERT_EQ(stat((dir + "/g").c_str(), &st), 0);
  // The mode is exact because chmod, unlike the mode given to open, is not reduced by the umask.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A relative target is resolved from the link's own directory, so "f" means the file beside it
  // whatever the current directory is.
  Symlink("f", dir + "/link");
  EXPECT_EQ(std::filesystem::read_symlink(dir + "/link").string(), "f");
  EXPECT_EQ(ReadFile(dir + "/link"), bytes);
  EXPECT_THROW(ReadFile(dir + "/missing"), std::runtime_error);
  RemoveTree(dir);
  RemoveTree(other);
  EXPECT_FALSE(std::filesystem::exists(dir));
  EXPECT_FALSE(std::filesystem::exists(other));
}

// ---- parsing Wine's stderr (no Wine needed) ----

const char* kBoxLine =
    "0160:Call user32.MessageBoxA(00000000,00b40ffc \"a\\nb\\t\\\"q\\\" \\\\ \\x01\\xe9\","
    "0040a061 \"Java Virtual Machine Launcher\",00000010) ret=0040166e\n";

TEST(ParseWineErr, SeparatesTraceLinesAndDecodesBoxes) {
  WineResult r;
  ParseWineErr(std::string("trace:virtual:NtAllocateVirtualMemory 0xffffffff\n"
                           "0160:trace:relay:load_list L\"RelayInclude\" = L\"user32.MessageBoxA\"\n"
                           "0160:Starting thread proc 004014A0 (arg=3FFF1000)\n"
                           "Error: first\r\n") +
                   kBoxLine +
                   "0168:Call window proc 688A2120 (hwnd=00030032,msg=WM_NCCREATE,wp=0,lp=0)\n"
                   "0024:0028:Ret  user32.MessageBoxA() retval=ffffffff ret=0040166e\n"
                   "12.345:0024:0028:fixme:ver:GetCurrentPackageId stub\n"
                   "err: not Wine's\r\n"
                   "wine: failed to open \"x.exe\": c0000135\n",
               r);
  EXPECT_EQ(r.err, "Error: first\r\nerr: not Wine's\r\n");
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0].owner, "00000000");
  // The input holds backslash sequences as characters, since they are doubled in its source; here
  // they are the real line feed, tab, quote, backslash and bytes 0x01 and 0xe9.
  EXPECT_EQ(r.boxes[0].text, "a\nb\t\"q\" \\ \x01\xe9");
  EXPECT_EQ(r.boxes[0].title, "Java Virtual Machine Launcher");
  EXPECT_EQ(r.boxes[0].style, "00000010");
  EXPECT_FALSE(r.boxes[0].textTruncated);
  // Events keep the order of lines and boxes in one list; their line endings are dropped and a box
  // is marked by the prefix BOX:.
  EXPECT_EQ(r.errEvents, (std::vector<std::string>{"Error: first", "BOX:a\nb\t\"q\" \\ \x01\xe9",
                                                   "err: not Wine's"}));
}

TEST(ParseWineErr, TraceGluedToAPartialLine) {
  WineResult r;
  // "cafe" consists of hex digits and stands directly before the tag 0160:, so the parser must
  // take only the last four digits as the tag and leave the rest to the program.
  ParseWineErr(std::string("cafe") + kBoxLine + "0160:Ret  PE DLL (proc=7BC69420) retval=1\ntail\r\n" +
                   "end0160:Ret  PE DLL (proc=656F3C90) retval=1\n",
               r);
  // With the trace removed, the two halves "cafe" and "tail" join into one line in err, while
  // errEvents keeps them apart because the box came between them.
  EXPECT_EQ(r.err, "cafetail\r\nend");
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.errEvents, (std::vector<std::string>{"cafe", "BOX:" + r.boxes[0].text, "tail", "end"}));
}

TEST(ParseWineErr, NullAndTruncatedStrings) {
  WineResult r;
  // A null pointer has no quoted string after it, and three dots after the closing quote mark a
  // string that the trace cut.
  ParseWineErr("0160:Call user32.MessageBoxA(00001234,00000000,0040a061 \"abc\"...,00000030) ret=0\n", r);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0].owner, "00001234");
  EXPECT_EQ(r.boxes[0].text, "");
  EXPECT_EQ(r.boxes[0].title, "abc");
  EXPECT_TRUE(r.boxes[0].titleTruncated);
  EXPECT_EQ(r.boxes[0].style, "00000030");
  EXPECT_EQ(r.err, "");
}

// A 64-bit program's relay line: pointers of 9 digits (its image at 0x140000000) or more, a NULL
// owner and the style of 8.
TEST(ParseWineErr, LongPointersOfA64BitProgram) {
  // Each case varies the number of digits in one of the pointers; a pattern that expects exactly 8
  // would miss the call or split it at the wrong place.
  struct Case {
    const char* label;
    std::string line;
    std::string owner, text, title;
  };
  const std::vector<Case> cases = {
      {"image pointers",
       "0194:Call user32.MessageBoxA(00000000,140007277 \"Error: x\",1400070d0 \"T\",00000010) "
       "ret=1400023a8\n",
       "00000000", "Error: x", "T"},
      {"heap pointer of 16 digits",
       "0194:Call user32.MessageBoxA(00000000,00007ffffe0a1b20 \"heap\",1400070d0 \"T\",00000010) "
       "ret=1400023a8\n",
       "00000000", "heap", "T"},
      {"owner of more than 8 digits",
       "0194:Call user32.MessageBoxA(100020064,140007277 \"a\",00000000,00000010) ret=1400023a8\n",
       "100020064", "a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WineResult r;
    // The line before the call and the Ret line after it check that only trace is removed around
    // the box, whatever the pointer width.
    ParseWineErr("before\r\n" + c.line + "0194:Ret  user32.MessageBoxA() retval=ffffffff ret=1400023a8\n", r);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].owner, c.owner);
    EXPECT_EQ(r.boxes[0].text, c.text);
    EXPECT_EQ(r.boxes[0].title, c.title);
    EXPECT_EQ(r.boxes[0].style, "00000010");
    EXPECT_EQ(r.err, "before\r\n");
    EXPECT_EQ(r.errEvents, (std::vector<std::string>{"before", "BOX:" + c.text}));
  }
}

// ---- the Wine rig, with the fixture boxes.exe (boxes64.exe in a win64 prefix) ----

const std::string kTitle = "Java Virtual Machine Launcher";

// The fixture of the prefix's architecture.
std::string BoxesExe() { return WineRigArch() == "win64" ? BOXES64_EXE : BOXES_EXE; }

// relay stays at its default here, which the tests that look at boxes depend on; those that do
// without it fill in a WineSpec themselves.
WineResult Boxes(std::vector<std::string> args) {
  WineSpec s;
  s.program = BoxesExe();
  s.args = std::move(args);
  return RunWine(s);
}

TEST(WineRig, SeparatesStreamsAndOrdersEvents) {
  // The first launch may include creating the prefix, so its time is printed but not asserted;
  // OneLaunchIsFast sets the limit.
  auto start = Clock::now();
  WineResult r = Boxes({"out:hello", "err:Error: first", "box:Could not find main class",
                        "err:second", "box:two", "exit:3"});
  std::cout << "[ rig ] first RunWine (with prefix setup): " << Seconds(start) << " s\n";
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "hello\r\n");
  // err holds only the program's text. That the first box came between the two lines can be seen
  // only in errEvents.
  EXPECT_EQ(r.err, "Error: first\r\nsecond\r\n");
  EXPECT_NE(r.rawErr.find("Call user32.MessageBoxA("), std::string::npos);
  ASSERT_EQ(r.boxes.size(), 2u);
  EXPECT_EQ(r.boxes[0].owner, "00000000");
  EXPECT_EQ(r.boxes[0].text, "Could not find main class");
  EXPECT_EQ(r.boxes[0].title, kTitle);
  EXPECT_EQ(r.boxes[0].style, "00000010");
  EXPECT_EQ(r.boxes[1].text, "two");
  EXPECT_EQ(r.errEvents, (std::vector<std::string>{"Error: first", "BOX:Could not find main class",
                                                   "second", "BOX:two"}));
}

TEST(WineRig, OneLaunchIsFast) {
  Boxes({"exit:0"});  // the rig is set up
  // Wine's desktop process lingers ~1 s after the last program; the anchor must keep it beyond.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  auto start = Clock::now();
  WineResult r = Boxes({"box:x", "err:y"});
  double took = Seconds(start);
  std::cout << "[ rig ] one RunWine with a box: " << took << " s\n";
  EXPECT_EQ(r.boxes.size(), 1u);
  // Without the anchor, the desktop process started for the box holds stderr ~1.2 s.
  EXPECT_LT(took, 1.0);
}

TEST(WineRig, DecodesEscapedText) {
  // The compiler halves the doubled backslashes, so the program receives sequences such as \n and
  // \x01 as text, while the expected string holds the characters themselves.
  WineResult r = Boxes({"title:T \"x\"", "esc:l1\\nl2\\r\\n\\ttab \"q\" back\\\\slash \\x01\\x7f\\xe9"});
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0].text, "l1\nl2\r\n\ttab \"q\" back\\slash \x01\x7f\xe9");
  EXPECT_EQ(r.boxes[0].title, "T \"x\"");
  EXPECT_FALSE(r.boxes[0].textTruncated);
}

TEST(WineRig, LongTextsAreCutAtTheTraceLimit) {
  // The letters repeat from a to z, so letters(28) ends in "zab". As neighbours differ, a lost,
  // doubled or shifted character changes the comparison, not just the length.
  auto letters = [](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
  };
  WineResult r = Boxes({"long:290", "long:291", "long:292", "long:1000"});
  ASSERT_EQ(r.boxes.size(), 4u);
  EXPECT_EQ(r.boxes[0].text, letters(290));
  EXPECT_FALSE(r.boxes[0].textTruncated);
  // A text of exactly 291 characters is reported as truncated although it is whole: the trace
  // prints it just like one of 292, so the parser cannot tell them apart.
  for (int i = 1; i < 4; ++i) {  // 291 whole, 292 cut without a mark, 1000 cut with "..."
    EXPECT_EQ(r.boxes[i].text, letters(kWineTraceStringLimit)) << i;
    EXPECT_TRUE(r.boxes[i].textTruncated) << i;
  }
  // The three dots directly after a closing quote can only come from the 1000-character text,
  // since the shorter cuts carry no mark.
  EXPECT_NE(r.rawErr.find("\"...,"), std::string::npos);
  EXPECT_EQ(r.boxes[3].title, kTitle);
  EXPECT_FALSE(r.boxes[3].titleTruncated);
}

TEST(WineRig, EveryByteDecodesToItself) {
  WineResult r = Boxes({"bytes"});
  ASSERT_EQ(r.boxes.size(), 1u);
  std::string all;
  // Starts at 1, because a zero byte would end the C string given to the message box.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_TRUE(r.boxes[0].textTruncated);
  EXPECT_GT(r.boxes[0].text.size(), 120u);  // escapes make it shorter than 291 bytes
  // Where the trace cuts depends on how long the escapes are, so the expected text is shortened to
  // whatever length was decoded.
  EXPECT_EQ(r.boxes[0].text, all.substr(0, r.boxes[0].text.size()));
}

TEST(WineRig, PartialLineGluedToATraceLine) {
  WineResult r = Boxes({"err:whole", "part:partial"});
  // msvcrt writes the partial line at exit, and Wine's next trace line follows it directly.
  EXPECT_TRUE(std::regex_search(r.rawErr, std::regex("partial[0-9a-f]{4}:"))) << r.rawErr;
  EXPECT_EQ(r.err, "whole\r\npartial");
  EXPECT_EQ(r.errEvents, (std::vector<std::string>{"whole", "partial"}));
}

TEST(WineRig, WithoutRelayNoBoxesAreSeen) {
  WineSpec s;
  s.program = BoxesExe();
  s.args = {"err:e", "box:hidden", "exit:5"};
  // Without the relay trace there is nothing to read boxes from, so the list is empty although the
  // program still runs through to exit code 5.
  s.relay = false;
  WineResult r = RunWine(s);
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "e\r\n");
  EXPECT_TRUE(r.boxes.empty());
}

// A Unix exit status keeps the low 8 bits only: 300 - 256 = 44.
TEST(WineRig, ExitCodeIsModulo256) { EXPECT_EQ(Boxes({"exit:300"}).status, 44); }

TEST(WineRig, Argv0IsTheFullWindowsPath) {
  std::string dir = MakeTempDir("rig-argv0");
  // A copy in a fresh directory gives the program a known name and path, so that the different
  // spellings below can be compared with one expected result.
  CopyFile(BoxesExe(), dir + "/App.exe");
  Symlink(dir + "/App.exe", dir + "/link.exe");
  const std::string expected = WinePath(dir + "/App.exe");
  // rfind with position 0 tests only the start of the string. Wine maps drive Z: to the Unix root,
  // so the path must begin there and hold backslashes only.
  EXPECT_EQ(expected.rfind("Z:\\", 0), 0u);
  EXPECT_EQ(expected.find('/'), std::string::npos);
  // Absolute, bare, relative, without extension, as a Windows path and through "..": all must
  // arrive as the same full path. No directory "sub" is created here, so the last form cannot
  // depend on its existence.
  for (const std::string& program : {dir + "/App.exe", std::string("App.exe"), std::string("./App.exe"),
                                     std::string("App"), expected, dir + "/sub/../App.exe"}) {
    WineSpec s;
    s.program = program;
    s.cwd = dir;
    s.args = {"argv0"};
    s.relay = false;
    WineResult r = RunWine(s);
    EXPECT_EQ(r.status, 0) << program << "\n" << r.rawErr;
    EXPECT_EQ(r.out, "argv0=" + expected + "\r\nmodule=" + expected + "\r\ncmdline=\"" + expected +
                         "\" argv0\r\n")
        << program;
  }
  WineSpec s;
  s.program = dir + "/link.exe";  // a symlink reports its own path
  s.args = {"argv0"};
  s.relay = false;
  WineResult r = RunWine(s);
  // Only the first output line, up to and including its line feed, is compared.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "argv0=" + WinePath(dir + "/link.exe") + "\r\n");
  s.program = dir + "/App";  // ".exe" is added to a bare name only
  // The name has a directory part, so it is not completed to App.exe; no such file exists and the
  // launch ends with status 53.
  EXPECT_EQ(RunWine(s).status, 53);
  RemoveTree(dir);
}

TEST(WineRig, EnvironmentReachesTheProgram) {
  WineSpec s;
  s.program = BoxesExe();
  s.args = {"env:RIG_VAR", "env:RIG_GONE"};
  s.env = {{"RIG_VAR", "/unix/path with space"}};
  s.unsetEnv = {"RIG_GONE"};
  s.relay = false;
  // The variable must exist in the test process first, or "unset" would be printed even if
  // unsetEnv had no effect.
  setenv("RIG_GONE", "x", 1);
  WineResult r = RunWine(s);
  unsetenv("RIG_GONE");
  EXPECT_EQ(r.out, "RIG_VAR=/unix/path with space\r\nRIG_GONE unset\r\n");
}

TEST(WineRig, TimeoutKillsTheProgramAndTheRigStaysUsable) {
  WineSpec s;
  s.program = BoxesExe();
  // The sleep is given in milliseconds, so 60 s stand against a timeout of 2 s; the line printed
  // before it must still be captured.
  s.args = {"out:started", "sleep:60000"};
  s.timeoutSeconds = 2;
  auto start = Clock::now();
  WineResult r = RunWine(s);
  EXPECT_LT(Seconds(start), 15);
  EXPECT_EQ(r.status, 124);
  EXPECT_EQ(r.out, "started\r\n");
  // A further launch has to work after the kill, which shows that it left the rest of the rig
  // running.
  EXPECT_EQ(Boxes({"exit:9"}).status, 9);
}

TEST(WineRig, RegistryAddAndDelete) {
  const std::string key = "HKLM\\Software\\RigTest";
  // The spaces need quoting on the command line, and a final backslash would escape the closing
  // quote if it were not doubled, so this value tests the quoting in WineRegAdd.
  const std::string data = "C:\\dir with space\\";
  WineRegAdd(key, "Home", "REG_SZ", data);
  WineSpec query;
  query.program = "reg";
  query.args = {"query", key, "/v", "Home"};
  query.relay = false;
  WineResult r = RunWine(query);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("REG_SZ    " + data + "\r\n"), std::string::npos) << r.out;
  WineRegDelete(key);
  // The same query must now fail, which shows that the deletion reached the place where the value
  // was written.
  EXPECT_NE(RunWine(query).status, 0);
  WineRegDelete(key);  // already gone: no error
  EXPECT_THROW(WineRegAdd("HKXX\\Bad", "v", "REG_SZ", "d"), std::runtime_error);
}

// In a win64 prefix HKLM\Software has two views: reg writes and reads the 32-bit one unless told
// /reg:64, and deleting in one view leaves the other.
TEST(WineRig, RegistryViewsOfA64BitPrefix) {
  if (WineRigArch() != "win64") GTEST_SKIP() << "a win32 prefix has a single registry view";
  const std::string key = "HKLM\\Software\\RigViewTest";
  auto query = [&](WineRegView view) {
    WineSpec s;
    s.program = "reg";
    s.args = {"query", key, "/v", "Home"};
    if (view == WineRegView::k32) s.args.push_back("/reg:32");
    if (view == WineRegView::k64) s.args.push_back("/reg:64");
    s.relay = false;
    WineResult r = RunWine(s);
    // A failed query, as for a missing key, becomes a fixed word, so that absence can be compared
    // like a value.
    if (r.status != 0) return std::string("<none>");
    size_t at = r.out.find("REG_SZ    ");
    // "REG_SZ" and four spaces are 10 characters, so the data starts at at + 10 and runs up to the
    // carriage return. If the marker is missing, the whole output is returned and appears in the
    // failure message.
    return at == std::string::npos ? r.out : r.out.substr(at + 10, r.out.find('\r', at) - at - 10);
  };
  // Clears both views of what an interrupted run may have left; deleting a missing key is not an
  // error.
  WineRegDelete(key, WineRegView::k32);
  WineRegDelete(key, WineRegView::k64);
  WineRegAdd(key, "Home", "REG_SZ", "default");
  // The same key and value name get different data in the 64-bit view, so each query below reveals
  // which view it read.
  WineRegAdd(key, "Home", "REG_SZ", "sixty-four", WineRegView::k64);
  EXPECT_EQ("default", query(WineRegView::k32));
  EXPECT_EQ("default", query(WineRegView::kDefault));
  EXPECT_EQ("sixty-four", query(WineRegView::k64));
  // Overwrites what the call without a view wrote, which confirms that the default is the 32-bit
  // view; the 64-bit value must not change.
  WineRegAdd(key, "Home", "REG_SZ", "thirty-two", WineRegView::k32);
  EXPECT_EQ("thirty-two", query(WineRegView::k32));
  EXPECT_EQ("sixty-four", query(WineRegView::k64));
  // The views are deleted one at a time, with a query of the other between them, to show that a
  // deletion stays within its view.
  WineRegDelete(key, WineRegView::k64);
  EXPECT_EQ("<none>", query(WineRegView::k64));
  EXPECT_EQ("thirty-two", query(WineRegView::k32));
  WineRegDelete(key, WineRegView::k32);
  EXPECT_EQ("<none>", query(WineRegView::k32));
}

// The rig starts a 64-bit program with the 64-bit loader, so that a path of 260 characters and
// more runs as it does for a 32-bit program.
TEST(WineRig, LongPathOfEitherArchitectureRuns) {
  if (WineRigArch() != "win64") GTEST_SKIP() << "a win32 prefix runs 32-bit programs only";
  for (const std::string& fixture : {std::string(BOXES_EXE), std::string(BOXES64_EXE)}) {
    // Windows' classic limit MAX_PATH is 260 with the closing NUL, so 259 is the longest path that
    // fits, 260 the first that does not, and 300 lies well beyond.
    for (size_t length : {259u, 260u, 300u}) {
      SCOPED_TRACE(fixture + ", " + std::to_string(length) + " characters");
      std::string dir = MakeTempDir("rig-long");
      // Leaves room for the directory, the 8 characters of \App.exe and the separator before sub.
      // With a directory of 22 characters and length 300, left is 300 - 22 - 8 - 1 = 269.
      size_t left = length - WinePath(dir).size() - std::string("\\App.exe").size() - 1;
      std::string sub;
      // Splits the filler into names of 99 characters, as a single name may not exceed 255 on
      // common file systems. From 269 the loop leaves 169, then 69; it stops at 100 or less and
      // never at 0, so the last name is not empty.
      while (left > 100) {
        sub += std::string(99, 'd') + "/";
        left -= 100;
      }
      sub += std::string(left, 'd');
      std::filesystem::create_directories(dir + "/" + sub);
      std::string program = dir + "/" + sub + "/App.exe";
      // Checks the sum above on the path as Windows sees it; otherwise the test could pass at a
      // length it does not claim.
      ASSERT_EQ(length, WinePath(program).size());
      CopyFile(fixture, program);
      WineSpec s;
      s.program = program;
      s.args = {"argv0", "exit:4"};
      s.relay = false;
      WineResult r = RunWine(s);
      // Exit code 4 comes from the program's own arguments, so it proves that the program ran and
      // did not merely fail to load.
      EXPECT_EQ(r.status, 4) << r.out << r.rawErr;
      EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "argv0=" + WinePath(program) + "\r\n");
      RemoveTree(dir);
    }
  }
}

// A win64 prefix runs the 32-bit boxes.exe beside the 64-bit one, and its boxes are seen alike.
TEST(WineRig, Win64PrefixRunsBothArchitectures) {
  if (WineRigArch() != "win64") GTEST_SKIP() << "a win32 prefix runs 32-bit programs only";
  // Both fixtures run in the same prefix with the same expectations, so a difference in pointer
  // width in the relay trace must not show in the result.
  for (const std::string& program : {std::string(BOXES_EXE), std::string(BOXES64_EXE)}) {
    SCOPED_TRACE(program);
    WineSpec s;
    s.program = program;
    s.args = {"err:e", "box:both", "exit:7"};
    WineResult r = RunWine(s);
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.err, "e\r\n");
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].owner, "00000000");
    EXPECT_EQ(r.boxes[0].text, "both");
    EXPECT_EQ(r.boxes[0].style, "00000010");
  }
}

}  // namespace
