// Shared pieces of the libFuzzer targets of the launcher core: quiet
// output, failure reports that reach the fuzzer's log, temporary
// directories, and a model of how the core reads a text file into lines.
#pragma once

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace fuzz {

// The standard error stream as it was at start, kept for failure reports:
// the core's own output is discarded (see QuietArguments), but a broken
// invariant must still be readable in the fuzzer's log.
inline int& ReportFd() {
  static int fd = 2;
  return fd;
}

// Writes the failure to the saved error stream and aborts, which libFuzzer
// reports as a crash and saves the input for.
[[noreturn]] inline void Fail(const char* file, int line, const char* what,
                              const std::string& detail) {
  std::string text = std::string("\n*** launcher fuzz check failed at ") + file + ":" +
                     std::to_string(line) + ": " + what + "\n";
  if (!detail.empty()) text += detail + "\n";
  ssize_t ignored = write(ReportFd(), text.data(), text.size());
  (void)ignored;
  abort();
}

#define FUZZ_CHECK(cond, detail)                                       \
  do {                                                                 \
    if (!(cond)) ::fuzz::Fail(__FILE__, __LINE__, #cond, (detail));    \
  } while (0)

// A text shown with its bytes escaped, for failure reports.
inline std::string Shown(const char* text) {
  if (text == nullptr) return "<NULL>";
  std::string out = "\"";
  for (const unsigned char* p = (const unsigned char*)text; *p != 0; p++) {
    if (*p >= 0x20 && *p < 0x7f && *p != '"' && *p != '\\') {
      out += (char)*p;
    } else {
      char code[8];
      snprintf(code, sizeof code, "\\x%02x", *p);
      out += code;
    }
  }
  return out + "\"";
}

inline std::string Shown(const std::string& text) { return Shown(text.c_str()); }

// Texts shown one after another, each followed by a blank.
inline std::string Shown(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += Shown(text) + " ";
  return out;
}

// The bytes in a block of exactly their size (one byte for none), so that
// AddressSanitizer catches a read past their end. The caller frees it.
inline uint8_t* ExactCopy(const void* data, size_t size) {
  uint8_t* block = (uint8_t*)malloc(size == 0 ? 1 : size);
  if (size != 0) memcpy(block, data, size);
  return block;
}

// Adds flag (of the form "-name=value") to libFuzzer's arguments unless a
// value for that name is given already. Only from LLVMFuzzerInitialize,
// which runs before libFuzzer reads its flags.
inline void AddFlagUnlessGiven(int* argc, char*** argv, const std::string& flag) {
  std::string name = flag.substr(0, flag.find('=') + 1);
  for (int i = 1; i < *argc; i++) {
    if (strncmp((*argv)[i], name.c_str(), name.size()) == 0) return;
  }
  static std::vector<std::vector<char>> texts;  // kept for the whole run
  static std::vector<char*> vector;
  texts.emplace_back(flag.begin(), flag.end());
  texts.back().push_back(0);
  vector.assign(*argv, *argv + *argc);
  vector.insert(vector.begin() + 1, texts.back().data());
  vector.push_back(nullptr);
  *argc += 1;
  *argv = vector.data();
}

// Called first from LLVMFuzzerInitialize: adds -close_fd_mask=3 unless
// FUZZ_VERBOSE is set or the flag is given. The core writes warnings,
// usage texts and message boxes to standard output and error on almost
// every input. Sending fd 1 and 2 to /dev/null from the harness itself
// (freopen) would also swallow libFuzzer's progress lines, the sanitizer
// reports and the path of the saved reproducer, since libFuzzer prints to
// the same stderr; with this flag libFuzzer first duplicates stderr for
// its own output and the sanitizer reports, then points fd 1 and 2 at
// /dev/null. The harness keeps its own copy of stderr for failed checks.
inline void QuietArguments(int* argc, char*** argv) {
  ReportFd() = dup(2);
  if (ReportFd() < 0) ReportFd() = 2;
  if (getenv("FUZZ_VERBOSE") == nullptr) AddFlagUnlessGiven(argc, argv, "-close_fd_mask=3");
}

// ---- Bytes ------------------------------------------------------------

// The little-endian number of width bytes at at, or -1 when they are not
// all in text.
inline int64_t Number(const std::string& text, uint64_t at, int width) {
  if (at > text.size() || text.size() - at < (uint64_t)width) return -1;
  int64_t value = 0;
  for (int i = width - 1; i >= 0; i--) value = value << 8 | (uint8_t)text[at + i];
  return value;
}

// ---- The model of the core's text files --------------------------------

// The text the hosts' text read gives of a file holding bytes: a byte 0x1A
// ends the file, and a carriage return directly before a line feed is
// dropped. The readers of text files parse this form.
inline std::string AsTextRead(const uint8_t* data, size_t size) {
  size_t end = 0;
  while (end < size && data[end] != 0x1A) end++;
  std::string text;
  for (size_t i = 0; i < end; i++) {
    if (data[i] == '\r' && i + 1 < end && data[i + 1] == '\n') continue;
    text += (char)data[i];
  }
  return text;
}

// The lines the core reads from a file holding bytes: its text as read
// (AsTextRead), a line feed ending a line (a last line without one still
// counts when it holds any byte), and a NUL byte ending a line's text.
inline std::vector<std::string> TextLines(const uint8_t* data, size_t size) {
  std::string text = AsTextRead(data, size);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t feed = text.find('\n', start);
    size_t stop = feed == std::string::npos ? text.size() : feed;
    std::string line = text.substr(start, stop - start);
    lines.push_back(line.substr(0, line.find('\0')));
    start = feed == std::string::npos ? text.size() : feed + 1;
  }
  return lines;
}

}  // namespace fuzz
