// Fuzz target: argument files. The input is the file's bytes;
// ParseArgumentFile's arguments are compared with a model that walks the
// bytes through explicit states; for one input in four (by its length) the
// arguments, written back quoted with escapes, must read again as
// themselves.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_common.h"
#include "services/report.h"
#include "vmstart/argfile.h"
#include "services/arglist.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The arguments the core should read; false for a refused file.
bool ModelArguments(const std::string& bytes, std::vector<std::string>* args) {
  if (bytes.find('\0') != std::string::npos) return false;
  enum { between, plain, quoted, comment } state = between;
  char quote = 0;
  std::string current;
  for (size_t i = 0; i < bytes.size(); i++) {
    char c = bytes[i];
    if (state == between) {
      if (IsSpace(c)) continue;
      if (c == '#') {
        state = comment;
        continue;
      }
      state = plain;
      current.clear();
    }
    switch (state) {
      case comment:
        if (c == '\n' || c == '\r') state = between;
        break;
      case plain:
        if (IsSpace(c) || c == '#') {
          args->push_back(current);
          state = c == '#' ? comment : between;
        } else if (c == '"' || c == '\'') {
          quote = c;
          state = quoted;
        } else {
          current += c;
        }
        break;
      case quoted:
        if (c == quote) {
          state = plain;
        } else if (c == '\n' || c == '\r') {
          args->push_back(current);
          state = between;
        } else if (c == '\\') {
          if (i + 1 == bytes.size()) break;
          char next = bytes[++i];
          if (next == '\n' || next == '\r') {
            while (i + 1 < bytes.size() && IsSpace(bytes[i + 1])) i++;
          } else {
            current += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next == 'f' ? '\f' : next;
          }
        } else {
          current += c;
        }
        break;
      case between:
        break;
    }
  }
  if (state == plain || state == quoted) args->push_back(current);
  return true;
}

// An argument as a file would spell it: in double quotes, with every byte
// that means something inside them escaped.
std::string Quoted(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// The core's reading of bytes, handed over in a block of exactly their
// size, after one argument already in the list.
bool CoreArguments(const std::string& bytes, std::vector<std::string>* args) {
  char* block = (char*)fuzz::ExactCopy(bytes.data(), bytes.size());
  ArgList list = {NULL, 0, 0};
  AppendArg(&list, CopyText("first"));
  bool parsed = ParseArgumentFile(block, bytes.size(), &list);
  free(block);
  FUZZ_CHECK(list.count >= 1 && strcmp(list.items[0], "first") == 0, "the argument before was lost");
  FUZZ_CHECK(list.items[list.count] == nullptr, "the list does not end in NULL");
  if (!parsed) FUZZ_CHECK(list.count == 1, "a refused file added arguments");
  for (int i = 1; i < list.count; i++) args->push_back(list.items[i]);
  FreeArgList(&list);
  return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes((const char*)data, size);
  std::vector<std::string> found, expected;
  bool parsed = CoreArguments(bytes, &found);
  bool modelParsed = ModelArguments(bytes, &expected);
  FUZZ_CHECK(parsed == modelParsed, parsed ? "accepted a NUL byte" : "refused a file without NUL");
  FUZZ_CHECK(found == expected, "read " + fuzz::Shown(found) + "\nexpected " + fuzz::Shown(expected));
  if (!parsed || (size & 3) != 0) return 0;
  std::string written;
  for (const std::string& arg : found) written += Quoted(arg) + (written.size() % 3 == 0 ? "\n" : " \t");
  std::vector<std::string> again;
  FUZZ_CHECK(CoreArguments(written, &again), "the arguments written back were refused");
  FUZZ_CHECK(again == found, "written back as " + fuzz::Shown(written) + " they read " + fuzz::Shown(again));
  return 0;
}
