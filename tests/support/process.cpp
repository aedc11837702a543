/*
 * Runs programs as child processes for the tests, captures what they print, and offers small file
 * helpers beside that. RunProcess opens the pipes or the output file, hands the descriptors to
 * StartProcess, then alternates between checking for the child's exit and draining both streams
 * until they close, the drain time ends or the deadline passes. StartProcess prepares arguments
 * and environment before the fork and gives the child its own process group, which lets a timeout
 * kill its descendants too. A failed chdir, limit, user change or exec in the child becomes a
 * message on its stderr and exit status 127.
 */
#include "process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Moves fd onto target in the child; the copy must survive exec.
void MoveFd(int fd, int target) {
  // dup2 onto the same number does nothing and would leave close-on-exec set, so the flag is
  // cleared by hand; a real dup2 copy starts without it.
  if (fd == target) {
    fcntl(fd, F_SETFD, 0);
  } else {
    dup2(fd, target);
  }
}

std::vector<std::string> ChildEnvironment(const ProcessSpec& run) {
  std::map<std::string, std::string> env;
  if (!run.clearEnv) {
    for (char** e = environ; *e; ++e) {
      // Split at the first '=' only: "A=b=c" gives name A and value b=c. An entry without '=' is
      // dropped.
      const char* eq = std::strchr(*e, '=');
      if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
  }
  // Removal comes before setting, so a name in both lists ends up set. The map also leaves one
  // entry per name.
  for (const auto& name : run.unsetEnv) env.erase(name);
  for (const auto& [name, value] : run.setEnv) env[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

// The pointers refer into strings, which must outlive the result and stay unchanged until exec;
// the closing null is how exec finds the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

int DecodeWaitStatus(int ws) {
  if (WIFEXITED(ws)) return WEXITSTATUS(ws);
  // SIGTERM, number 15, gives 143, as a shell reports it.
  if (WIFSIGNALED(ws)) return 128 + WTERMSIG(ws);
  return -1;
}

pid_t StartProcess(const ProcessSpec& run, int stdinFd, int stdoutFd, int stderrFd) {
  if (run.argv.empty()) throw std::runtime_error("StartProcess: empty argv");
  // Everything the child needs is prepared before fork: no allocation after it.
  std::vector<std::string> args = run.argv, envStrings = ChildEnvironment(run);
  std::vector<char*> argv = Pointers(args), envp = Pointers(envStrings);
  const std::string path = run.argv0Override.empty() ? run.argv[0] : run.argv0Override;

  pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    setpgid(0, 0);
    MoveFd(stdinFd, 0);
    MoveFd(stdoutFd, 1);
    MoveFd(stderrFd, 2);
    sigset_t none;
    sigemptyset(&none);
    // A blocked signal mask and an ignored SIGPIPE both survive exec, so the program would
    // otherwise inherit the test process's settings.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (!run.cwd.empty() && chdir(run.cwd.c_str()) != 0) {
      dprintf(2, "StartProcess: chdir %s: %s\n", run.cwd.c_str(), std::strerror(errno));
      _exit(127);
    }
    if (run.addressSpaceLimit != 0) {
      struct rlimit limit = {run.addressSpaceLimit, run.addressSpaceLimit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) {
        dprintf(2, "StartProcess: setrlimit: %s\n", std::strerror(errno));
        _exit(127);
      }
    }
    // Groups first, then group id, then user id: once setuid has given up root, the process may no
    // longer change the other two.
    if (run.runAsUser != -1 &&
        (setgroups(0, nullptr) != 0 || setgid((gid_t)run.runAsGroup) != 0 || setuid((uid_t)run.runAsUser) != 0)) {
      dprintf(2, "StartProcess: cannot become user %d: %s\n", run.runAsUser, std::strerror(errno));
      _exit(127);
    }
    if (run.searchPath) {
      environ = envp.data();  // so that execvp searches the child's PATH
      execvp(path.c_str(), argv.data());
    } else {
      execve(path.c_str(), argv.data(), envp.data());
    }
    dprintf(2, "StartProcess: exec %s: %s\n", path.c_str(), std::strerror(errno));
    _exit(127);
  }
  setpgid(pid, pid);  // also in the parent, so that the group exists before we might kill it
  return pid;
}

namespace {

// Whether the line at text[at] is a HotSpot warning about its performance-data file, such as
// "[0.006s][warning][perf,memops] Cannot use file /tmp/hsperfdata_root/30559 because it is
// locked by another process (errno = 11)".
bool IsPerfDataWarning(const std::string& text, size_t at) {
  if (text.compare(at, 1, "[") != 0) return false;
  size_t close = at + 1;
  while (close < text.size() && (std::isdigit((unsigned char)text[close]) || text[close] == '.')) close++;
  const std::string rest = "s][warning][perf,memops] ";
  // At least one digit or dot must stand between the bracket and "s]"; only the prefix is
  // compared, not the message after it.
  return close > at + 1 && text.compare(close, rest.size(), rest) == 0;
}

// text without such warnings. Every VM of the machine shares /tmp/hsperfdata_<user>, and a VM
// that starts while another VM's clean-up of that directory holds its file for a moment writes
// one, with java as with the launcher: under the tests' parallel load a few launches in a run
// meet it. It says nothing about the program under test.
void DropPerfDataWarnings(std::string& text) {
  std::string kept;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // end lies past the line feed, or at the end of the text for an unfinished last line, so kept
    // lines are copied byte for byte.
    end = end == std::string::npos ? text.size() : end + 1;
    if (!IsPerfDataWarning(text, at)) kept.append(text, at, end - at);
    at = end;
  }
  text.swap(kept);
}

}  // namespace

ProcessResult RunProcess(const ProcessSpec& run) {
  ProcessResult result;
  int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (devNull < 0) Fail("open /dev/null");
  int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, file = -1;
  if (!run.outputFile.empty()) {
    // O_APPEND keeps what the file already holds, and close-on-exec keeps this descriptor out of
    // the program except as the copies made on 1 and 2.
    file = open(run.outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) Fail("open " + run.outputFile);
  } else if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    Fail("pipe");
  }
  pid_t pid = file >= 0 ? StartProcess(run, devNull, file, file)
                        : StartProcess(run, devNull, outPipe[1], errPipe[1]);
  close(devNull);
  if (file >= 0) close(file);
  // While the parent held a write end, read could not report the end of the stream.
  if (outPipe[1] >= 0) close(outPipe[1]);
  if (errPipe[1] >= 0) close(errPipe[1]);

  struct Stream { int fd; std::string* text; };
  Stream streams[2] = {{outPipe[0], &result.out}, {errPipe[0], &result.err}};
  auto readSome = [&](int waitMs) {
    pollfd fds[2];
    int n = 0;
    for (auto& s : streams) if (s.fd >= 0) fds[n++] = {s.fd, POLLIN, 0};
    if (n == 0) {
      poll(nullptr, 0, waitMs);
      return;
    }
    if (poll(fds, n, waitMs) <= 0) return;
    for (int i = 0; i < n; ++i) {
      // A hang-up counts as readable: the read then returns what is left and at last 0, which
      // closes the stream.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      for (auto& s : streams) {
        if (s.fd != fds[i].fd) continue;
        char buf[65536];
        ssize_t got = read(s.fd, buf, sizeof buf);
        if (got > 0) {
          s.text->append(buf, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          close(s.fd);
          s.fd = -1;
        }
      }
    }
  };

  const auto deadline = Clock::now() + std::chrono::seconds(run.timeoutSeconds);
  Clock::time_point drainUntil{};
  bool exited = false;
  std::string note;
  for (;;) {
    if (!exited) {
      int ws = 0;
      if (waitpid(pid, &ws, WNOHANG) == pid) {
        exited = true;
        result.status = DecodeWaitStatus(ws);
        drainUntil = Clock::now() + std::chrono::seconds(run.drainSeconds);
      }
    }
    const bool streamsOpen = streams[0].fd >= 0 || streams[1].fd >= 0;
    if (exited && !streamsOpen) break;
    const auto now = Clock::now();
    if (now >= deadline) {
      // The negative number addresses the whole group, so background children in it die too, even
      // if the leader has been reaped.
      kill(-pid, SIGKILL);
      // If the program had already exited, its real status stays and only the note tells of the
      // timeout.
      if (!exited) {
        waitpid(pid, nullptr, 0);
        result.status = 124;
      }
      note = "[RunProcess: timed out after " + std::to_string(run.timeoutSeconds) +
             " s; process group killed]\n";
      readSome(0);
      break;
    }
    if (exited && now >= drainUntil) {
      note = "[RunProcess: the program exited but its output was still held open after " +
             std::to_string(run.drainSeconds) + " s]\n";
      break;
    }
    // Output wakes the poll early; 50 ms bounds the delay in noticing an exit, and with both
    // streams closed it is a plain 5 ms sleep.
    readSome(streamsOpen ? 50 : 5);
  }
  for (auto& s : streams) if (s.fd >= 0) close(s.fd);
  DropPerfDataWarnings(result.out);
  DropPerfDataWarnings(result.err);
  result.err += note;
  return result;
}

std::string MakeTempDir(const std::string& tag) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + tag + "-XXXXXX";
  // mkdtemp replaces the six X in place, so pattern then holds the real path.
  if (!mkdtemp(pattern.data())) Fail("mkdtemp " + pattern);
  return pattern;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f.flush()) throw std::runtime_error("WriteFile: cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("ReadFile: cannot open " + path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void Symlink(const std::string& target, const std::string& link) {
  if (symlink(target.c_str(), link.c_str()) != 0) Fail("symlink " + link + " -> " + target);
}

void CopyFile(const std::string& from, const std::string& to, mode_t mode) {
  WriteFile(to, ReadFile(from));
  if (chmod(to.c_str(), mode) != 0) Fail("chmod " + to);
}

std::string MakeTempDirRemovedAtExit(const std::string& tag) {
  static std::vector<std::string> dirs;
  // dirs is built before the handler is registered, so it is destroyed after the handler has run;
  // an empty list marks the first call.
  if (dirs.empty()) {
    atexit([] {
      if (getenv("KEEP_TEST_DIRS") == nullptr)
        for (const std::string& dir : dirs) RemoveTree(dir);
    });
  }
  std::string dir = MakeTempDir(tag);
  dirs.push_back(dir);
  return dir;
}

std::string FillMarks(std::string text, const std::vector<std::pair<std::string, std::string>>& marks) {
  // The search resumes after the inserted value; otherwise a value that contains its own mark
  // would be replaced endlessly.
  for (const auto& [mark, value] : marks)
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  return text;
}
