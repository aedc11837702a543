// A model of the main section of a jar's manifest, shared by the fuzz
// targets of the manifest and of the jar reader: the text split into
// physical lines first, continuations joined into logical lines, then each
// logical line's first physical line checked against the form "Name: ".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fuzz_common.h"

namespace fuzz {

inline char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

inline bool IsHeaderChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A logical line of the main section: its first physical line and the
// whole line with its continuations joined. A continuation with no line
// before it makes a logical line with no first line of its own.
struct LogicalLine {
  bool own;           // false: continuations with no line before them
  std::string first;  // the first physical line
  std::string joined;
};

inline std::vector<LogicalLine> MainSectionLines(std::string text) {
  if (!text.empty() && text.back() == '\x1a') text.pop_back();
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) {
      lines.push_back(text.substr(i));
      break;
    }
    lines.push_back(text.substr(i, end - i));
    i = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  std::vector<LogicalLine> logical;
  for (const std::string& line : lines) {
    if (line.empty()) break;
    if (line[0] != ' ')
      logical.push_back({true, line, line});
    else if (logical.empty())
      logical.push_back({false, "", line.substr(1)});
    else
      logical.back().joined += line.substr(1);
  }
  return logical;
}

// The attribute name a logical line's first physical line begins with
// (name, colon and blank must all be on it), or "" when it is no
// attribute.
inline std::string AttributeName(const std::string& line) {
  size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0 || colon > 70 || colon + 1 >= line.size() ||
      line[colon + 1] != ' ' || line[0] == '-' || line[0] == '_')
    return "";
  for (size_t i = 0; i < colon; i++) {
    if (!IsHeaderChar(line[i])) return "";
  }
  return line.substr(0, colon);
}

inline bool SameNameAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// What stands for "no such attribute": no value holds a NUL byte.
inline std::string Absent() {
  return std::string("\0absent", 7);
}

// A value for failure reports.
inline std::string ShownValue(const std::string& value) {
  return value == Absent() ? "<absent>" : Shown(value);
}

// The value the core should find for name among the main section's lines
// (MainSectionLines), or Absent().
inline std::string ModelAttribute(const std::vector<LogicalLine>& lines, const std::string& name) {
  std::string value = Absent();
  for (const LogicalLine& line : lines) {
    if (!line.own || line.joined.find('\0') != std::string::npos) continue;
    std::string found = AttributeName(line.first);
    if (!found.empty() && SameNameAscii(found, name)) value = line.joined.substr(found.size() + 2);
  }
  return value;
}

// The names worth asking of the main section's lines: Main-Class, and one
// name the lines hold, the one at choice (any number) among them.
inline std::vector<std::string> NamesToAsk(const std::vector<LogicalLine>& lines, size_t choice) {
  std::vector<std::string> held;
  for (const LogicalLine& line : lines) {
    std::string found = AttributeName(line.first);
    if (!found.empty()) held.push_back(found);
  }
  std::vector<std::string> names = {"Main-Class"};
  if (!held.empty()) names.push_back(held[choice % held.size()]);
  return names;
}

}  // namespace fuzz
