#include "winerig.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "process.h"

namespace {

struct Rig {
  std::string dir, prefix, log;
  pid_t owner = getpid();  // a forked child (e.g. a death test) must not tear the rig down
  int anchorPipe = -1;  // write end of the anchor's stdin
  pid_t anchor = -1;
};

Rig* rig = nullptr;

std::vector<std::pair<std::string, std::string>> BaseEnv() {
  return {{"WINEARCH", WineRigArch()},
          {"WINEPREFIX", rig->prefix},
          {"WINEDLLOVERRIDES", WineRigDllOverrides()},
          {"WINEDEBUG", "-all"}};
}

std::string LogTail() {
  std::string log;
  try {
    log = ReadFile(rig->log);
  } catch (const std::exception&) {
  }
  return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
}

// Runs a Wine tool with its output going to the init log (services it starts must not inherit
// a pipe of ours).
void Setup(std::vector<std::string> argv, bool mustSucceed = true, int timeoutSeconds = 120) {
  ProcessSpec p;
  p.argv = std::move(argv);
  p.searchPath = true;
  p.setEnv = BaseEnv();
  p.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  p.outputFile = rig->log;
  p.timeoutSeconds = timeoutSeconds;
  int status = RunProcess(p).status;
  if (mustSucceed && status != 0) {
    throw std::runtime_error("Wine rig: `" + p.argv[0] + " " + (p.argv.size() > 1 ? p.argv[1] : "") +
                             "` failed with status " + std::to_string(status) + "; log:\n" + LogTail());
  }
}

void TearDown() {
  if (!rig || rig->owner != getpid()) return;
  close(rig->anchorPipe);  // cmd's pause sees end of input
  try {
    Setup({"wineserver", "-k"}, false, 30);
  } catch (const std::exception&) {
  }
  for (int i = 0; rig->anchor > 0 && i < 100 && waitpid(rig->anchor, nullptr, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!std::getenv("WINE_RIG_KEEP")) RemoveTree(rig->dir);
}

void StartAnchor() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("Wine rig: pipe failed");
  const std::string anchorLog = rig->dir + "/anchor.log";
  int out = open(anchorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) throw std::runtime_error("Wine rig: cannot create " + anchorLog);
  ProcessSpec p;
  p.argv = {"wine", "cmd", "/c", "pause"};
  p.searchPath = true;
  p.setEnv = BaseEnv();
  p.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  rig->anchor = StartProcess(p, fds[0], out, out);
  close(fds[0]);
  close(out);
  rig->anchorPipe = fds[1];
  // pause prints its prompt once it waits: then cmd holds the desktop.
  for (int i = 0; i < 600; ++i) {
    struct stat st;
    if (stat(anchorLog.c_str(), &st) == 0 && st.st_size > 0) return;
    if (waitpid(rig->anchor, nullptr, WNOHANG) == rig->anchor) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("Wine rig: the anchor process did not start; " + ReadFile(anchorLog));
}

// Removes the rigs left by test processes that died without their atexit.
void RemoveStaleRigs(const std::string& root) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    if (entry.path().filename().string().rfind("wine-rig-", 0) != 0) continue;
    std::string owner;
    try {
      owner = ReadFile(entry.path() / "owner.pid");
    } catch (const std::exception&) {
      continue;  // being set up right now, or not ours
    }
    if (kill(std::atoi(owner.c_str()), 0) != 0 && errno == ESRCH) RemoveTree(entry.path());
  }
}

void Init() {
  const std::string arch = WineRigArch();
  if (arch != "win32" && arch != "win64") {
    throw std::runtime_error("Wine rig: WINE_RIG_ARCH is \"" + arch + "\"; win32 or win64 are known");
  }
  const char* root = std::getenv("WINE_RIG_ROOT");
  if (!root || !*root) root = std::getenv("TMPDIR");
  if (!root || !*root) root = "/tmp";
  std::filesystem::create_directories(root);
  RemoveStaleRigs(root);
  std::string pattern = std::string(root) + "/wine-rig-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("Wine rig: cannot create " + pattern);
  rig = new Rig{pattern, pattern + "/prefix", pattern + "/init.log"};
  WriteFile(rig->dir + "/owner.pid", std::to_string(getpid()));
  std::filesystem::create_directory(rig->prefix);
  std::atexit(TearDown);

  // No `wineserver -p`: a server started so never exits by itself (its services keep it), so a
  // crashed test would leave it behind. The anchor keeps the server up while this process lives.
  Setup({"wineboot", "-i"});
  Setup({"wine", "reg", "add", "HKCU\\Software\\Wine\\Debug", "/v", "RelayInclude", "/t", "REG_SZ",
         "/d", "user32.MessageBoxA", "/f"});
  StartAnchor();
  // Any program that needs a window starts the desktop process; notepad fails (no display) and
  // exits, and the desktop, now with our log as its output, stays while the anchor runs.
  Setup({"wine", "notepad"}, false);
}

void EnsureRig() {
  static std::once_flag once;
  static std::string failure;  // a failed setup is not retried: every later call fails the same way
  std::call_once(once, [] {
    try {
      Init();
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  if (!failure.empty()) throw std::runtime_error(failure);
}

// ---- parsing stderr ----

bool IsHex(char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); }

bool StartsWithAt(const std::string& s, size_t p, const char* word) {
  return s.compare(p, std::char_traits<char>::length(word), word) == 0;
}

// Does a Wine trace line start at s[p]? atLineStart allows the forms without thread id.
bool TraceAt(const std::string& s, size_t p, bool atLineStart) {
  size_t q = p;
  // optional "123.456:" timestamp
  size_t d = q;
  while (d < s.size() && std::isdigit(static_cast<unsigned char>(s[d]))) ++d;
  if (d > q && d + 4 < s.size() && s[d] == '.' && std::isdigit((unsigned char)s[d + 1]) &&
      std::isdigit((unsigned char)s[d + 2]) && std::isdigit((unsigned char)s[d + 3]) && s[d + 4] == ':') {
    q = d + 5;
  }
  int ids = 0;  // "XXXX:" thread id, optionally after a "PPPP:" process id
  while (ids < 2 && q + 5 <= s.size() && IsHex(s[q]) && IsHex(s[q + 1]) && IsHex(s[q + 2]) &&
         IsHex(s[q + 3]) && s[q + 4] == ':') {
    q += 5;
    ++ids;
  }
  if (ids > 0) {
    for (const char* w : {"Call ", "Ret ", "Starting ", "trace:", "fixme:", "err:", "warn:"}) {
      if (StartsWithAt(s, q, w)) return true;
    }
    return false;
  }
  if (!atLineStart || q != p) return false;
  if (StartsWithAt(s, p, "wine: ")) return true;
  for (const char* w : {"trace:", "fixme:", "err:", "warn:"}) {
    if (!StartsWithAt(s, p, w)) continue;
    size_t c = p + std::char_traits<char>::length(w);
    size_t e = c;
    while (e < s.size() && (std::isalnum((unsigned char)s[e]) || s[e] == '_')) ++e;
    return e > c && e < s.size() && s[e] == ':';
  }
  return false;
}

// Decodes a quoted debugstr at s[p] == '"'; p ends after the closing quote and a "..." mark.
std::string DecodeQuoted(const std::string& s, size_t& p, bool& truncated) {
  std::string out;
  const size_t start = ++p;
  while (p < s.size() && s[p] != '"') {
    char c = s[p++];
    if (c != '\\' || p >= s.size()) {
      out += c;
      continue;
    }
    char e = s[p++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x':
        if (p + 2 <= s.size()) {
          out += static_cast<char>(std::stoi(s.substr(p, 2), nullptr, 16));
          p += 2;
        }
        break;
      default: out += e; break;  // \" and \\ (and anything else: the character itself)
    }
  }
  // Wine marks a cut with "..." after the closing quote, except when only one character was left
  // out: so an escaped form that reached the limit may have been cut too.
  truncated = p - start >= kWineTraceStringLimit;
  ++p;  // closing quote
  if (StartsWithAt(s, p, "...")) {
    truncated = true;
    p += 3;
  }
  return out;
}

// Parses "...Call user32.MessageBoxA(owner,ptr "text",ptr "title",style) ret=..." if line is one.
bool ParseBox(const std::string& line, MessageBoxCall& box) {
  static const std::string marker = "Call user32.MessageBoxA(";
  size_t p = line.find(marker);
  if (p == std::string::npos) return false;
  p += marker.size();
  auto hex = [&](std::string& into) {
    size_t e = p;
    while (e < line.size() && std::isxdigit((unsigned char)line[e])) ++e;
    into = line.substr(p, e - p);
    p = e;
  };
  auto str = [&](std::string& into, bool& truncated) {
    std::string ptr;
    hex(ptr);
    if (StartsWithAt(line, p, " \"")) {
      ++p;
      into = DecodeQuoted(line, p, truncated);
    }
  };
  hex(box.owner);
  if (!StartsWithAt(line, p++, ",")) return false;
  str(box.text, box.textTruncated);
  if (!StartsWithAt(line, p++, ",")) return false;
  str(box.title, box.titleTruncated);
  if (!StartsWithAt(line, p++, ",")) return false;
  hex(box.style);
  return true;
}

std::string StripEol(std::string line) {
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

void ParseWineErr(const std::string& raw, WineResult& r) {
  r.rawErr = raw;
  r.err.clear();
  r.boxes.clear();
  r.errEvents.clear();
  std::string pending;  // the program's current line, not yet ended
  size_t p = 0;
  while (p < raw.size()) {
    size_t eol = raw.find('\n', p);
    size_t end = eol == std::string::npos ? raw.size() : eol + 1;
    if (TraceAt(raw, p, pending.empty())) {
      MessageBoxCall box;
      if (ParseBox(raw.substr(p, end - p), box)) {
        if (!pending.empty()) r.errEvents.push_back(StripEol(pending));
        pending.clear();
        r.boxes.push_back(box);
        r.errEvents.push_back("BOX:" + box.text);
      }
      p = end;
      continue;
    }
    // The program's own bytes, up to its newline or a trace line glued to them.
    size_t stop = end;
    for (size_t i = p + 1; i < end; ++i) {
      if (IsHex(raw[i]) && TraceAt(raw, i, false)) {
        stop = i;
        break;
      }
    }
    std::string chunk = raw.substr(p, stop - p);
    r.err += chunk;
    pending += chunk;
    if (pending.back() == '\n') {
      r.errEvents.push_back(StripEol(pending));
      pending.clear();
    }
    p = stop;
  }
  if (!pending.empty()) r.errEvents.push_back(StripEol(pending));
}

namespace {

// The Unix file a program given to wine names, when it can be told: a Unix path (relative to
// cwd), or a Windows path on a drive of the prefix. A bare name (reg, cmd) is Wine's own.
std::string ProgramFile(const WineSpec& run) {
  const std::string& program = run.program;
  if (program.size() > 2 && std::isalpha((unsigned char)program[0]) && program[1] == ':') {
    std::string file = rig->prefix + "/dosdevices/" +
                       static_cast<char>(std::tolower((unsigned char)program[0])) + ":";
    for (size_t i = 2; i < program.size(); ++i) file += program[i] == '\\' ? '/' : program[i];
    return file;
  }
  if (program.find('/') == std::string::npos && program.find('.') == std::string::npos) return "";
  if (program[0] == '/' || run.cwd.empty()) return program;
  return run.cwd + "/" + program;
}

// Whether the file is a PE32+ image (a 64-bit program).
bool IsPe32Plus(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string head(4096, '\0');
  file.read(&head[0], (std::streamsize)head.size());
  head.resize((size_t)file.gcount());
  if (head.size() < 0x40 || head.compare(0, 2, "MZ") != 0) return false;
  auto word = [&](size_t at, int bytes) {
    unsigned long value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | (unsigned char)head[at + i];
    return value;
  };
  size_t pe = word(0x3c, 4);
  return pe + 26 <= head.size() && head.compare(pe, 4, std::string("PE\0\0", 4)) == 0 &&
         word(pe + 24, 2) == 0x20b;
}

}  // namespace

std::string WineLoaderFor(const std::string& file) {
  if (WineRigArch() != "win64" || !IsPe32Plus(file)) return "wine";
  const char* debian = "/usr/lib/wine/wine64";
  return access(debian, X_OK) == 0 ? debian : "wine64";
}

WineResult RunWine(const WineSpec& run) {
  EnsureRig();
  ProcessSpec p;
  p.argv = {WineLoaderFor(ProgramFile(run)), run.program};
  p.argv.insert(p.argv.end(), run.args.begin(), run.args.end());
  p.searchPath = true;
  p.cwd = run.cwd;
  p.setEnv = BaseEnv();
  p.setEnv.emplace_back("WINEDEBUG", run.relay ? "-all,+relay" : "-all");
  p.setEnv.insert(p.setEnv.end(), run.env.begin(), run.env.end());
  p.unsetEnv = run.unsetEnv;
  p.unsetEnv.insert(p.unsetEnv.end(), {"DISPLAY", "WAYLAND_DISPLAY"});
  p.timeoutSeconds = run.timeoutSeconds;
  // A program traced with +relay writes trace lines from its first call into a system library
  // on, so a run that ends with status 1 and not one byte on either stream never ran at all;
  // so does one of a program that speaksWhenItFails, traced or not.
  // Under load Wine's loader now and then ends so, silently (seen about once in a few thousand
  // starts on a busy two-core machine, in win64 prefixes); such a start is tried again, at most
  // twice, and the test's own stderr says so. The same failure seen from spawn.exe, which
  // starts the launcher itself, is CreateProcessA failing with ERROR_INTERNAL_ERROR (1359):
  // the child died in Wine's loader before it ran a line of its own.
  ProcessResult pr;
  for (int attempt = 1;; ++attempt) {
    pr = RunProcess(p);
    bool silentEnd = (run.relay || run.speaksWhenItFails) && pr.status == 1 && pr.out.empty() &&
                     pr.err.empty();
    bool spawnLost = pr.status == 232 && pr.out.empty() &&
                     pr.err.find("spawn: CreateProcessA failed: error 1359") != std::string::npos;
    if (!(silentEnd || spawnLost) || attempt == 3) break;
    std::fprintf(stderr, "[Wine rig: %s: %s; starting it again]\n", run.program.c_str(),
                 silentEnd ? "ended with status 1 before running (no output)"
                           : "spawn.exe could not start its child (error 1359)");
  }
  WineResult r;
  r.status = pr.status;
  r.out = std::move(pr.out);
  ParseWineErr(pr.err, r);
  return r;
}

std::string WineRigArch() {
  const char* arch = std::getenv("WINE_RIG_ARCH");
  return arch != nullptr && *arch != '\0' ? arch : "win32";
}

namespace {

void AddViewOption(std::vector<std::string>& args, WineRegView view) {
  if (view == WineRegView::k32) args.push_back("/reg:32");
  if (view == WineRegView::k64) args.push_back("/reg:64");
}

}  // namespace

void WineRegAdd(const std::string& key, const std::string& value, const std::string& type,
                const std::string& data, WineRegView view) {
  WineSpec s;
  s.program = "reg";
  s.args = {"add", key};
  if (value.empty()) {
    s.args.push_back("/ve");
  } else {
    s.args.insert(s.args.end(), {"/v", value});
  }
  s.args.insert(s.args.end(), {"/t", type, "/d", data, "/f"});
  AddViewOption(s.args, view);
  s.relay = false;
  s.speaksWhenItFails = true;
  WineResult r = RunWine(s);
  if (r.status != 0) {
    throw std::runtime_error("WineRegAdd " + key + " " + value + ": status " +
                             std::to_string(r.status) + "\n" + r.out + r.rawErr);
  }
}

void WineRegDelete(const std::string& key, WineRegView view) {
  WineSpec s;
  s.program = "reg";
  s.args = {"delete", key, "/f"};
  AddViewOption(s.args, view);
  s.relay = false;
  s.speaksWhenItFails = true;
  RunWine(s);
}

std::string WinePath(const std::string& unixPath) {
  std::filesystem::path p = std::filesystem::absolute(unixPath).lexically_normal();
  std::string s = p.string();
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  for (char& c : s) if (c == '/') c = '\\';
  return "Z:" + s;
}

std::string WineRigDllOverrides() {
  return "mscoree,mshtml=;winemenubuilder.exe=d";
}

std::string WinePrefix() {
  EnsureRig();
  return rig->prefix;
}
