// Running a program from a test and capturing everything it prints, plus small filesystem helpers.
// Linux only (fork/exec). Every helper that cannot do its job throws std::runtime_error, which
// GoogleTest reports as a failure of the running test.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct ProcessResult {
  int status = -1;  // exit status 0..255, 128+signal when killed by a signal, 124 on timeout
  std::string out, err;
};

struct ProcessSpec {
  std::vector<std::string> argv;  // argv[0] is the program path (execv, no PATH search) unless searchPath
  bool searchPath = false;        // use execvp; the PATH searched is the child's (after setEnv/clearEnv)
  std::string cwd;                // empty = inherit
  std::vector<std::pair<std::string, std::string>> setEnv;  // added/overridden
  std::vector<std::string> unsetEnv;
  bool clearEnv = false;      // start from an empty environment (then only setEnv, PATH included if given)
  std::string argv0Override;  // if non-empty: the path to exec, while argv[0] is passed as given
  int timeoutSeconds = 120;   // then the process group is killed, status is 124 and err says so
  int drainSeconds = 5;       // after the program exits, how long to go on reading while something it
                              // started still holds stdout/stderr open (err then says so)
  std::string outputFile;     // if non-empty: stdout and stderr are appended to this file, not captured
  int runAsUser = -1;         // if not -1: the child drops to this user id (and group runAsGroup) before exec
  int runAsGroup = -1;
  unsigned long addressSpaceLimit = 0;  // if not 0: the child's RLIMIT_AS, in bytes
};

// Runs the program with stdin from /dev/null, stdout and stderr captured separately, in a process
// group of its own; waits for it to exit and for both streams to close. HotSpot's warnings about
// its shared performance-data file ("[0.006s][warning][perf,memops] Cannot use file
// /tmp/hsperfdata_root/... because it is locked by another process") are left out of both: a
// VM writes one now and then when many start at once, whoever starts it.
ProcessResult RunProcess(const ProcessSpec& run);

// Lower level: starts the program in a process group of its own with the given descriptors as its
// stdin/stdout/stderr and returns its pid; the caller reaps it. Exec failure: exit status 127.
pid_t StartProcess(const ProcessSpec& run, int stdinFd, int stdoutFd, int stderrFd);

// Converts a waitpid() status to the ProcessResult convention.
int DecodeWaitStatus(int waitStatus);

// A new, empty directory <$TMPDIR or /tmp>/<tag>-XXXXXX; returns its path.
std::string MakeTempDir(const std::string& tag);
// The same, removed when the test process ends (kept when KEEP_TEST_DIRS is set).
std::string MakeTempDirRemovedAtExit(const std::string& tag);
void WriteFile(const std::string& path, const std::string& bytes);  // creates or truncates
std::string ReadFile(const std::string& path);                      // the whole file, byte-exact
void RemoveTree(const std::string& path);  // like rm -rf; does not follow symlinks; no error if absent
void Symlink(const std::string& target, const std::string& link);
void CopyFile(const std::string& from, const std::string& to, mode_t mode = 0755);

// text with every mark of marks (such as "<D>") replaced by its value, left
// to right, in the order the marks are given; a value is never searched
// for marks again.
std::string FillMarks(std::string text, const std::vector<std::pair<std::string, std::string>>& marks);
