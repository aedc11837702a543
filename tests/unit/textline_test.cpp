// Reading text files line by line (ReadTextLine over the POSIX host's text
// files, which read as Windows text mode does).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/report.h"
#include "platform/host.h"
#include "unit_helpers.h"

namespace {

// Every line of the file as C reads it (up to a NUL), and whether a further
// read after the end still answers false.
std::vector<std::string> ReadAllLines(const std::string& path, bool* endStays) {
  HostTextFile* file = HostOpenTextFile(path.c_str());
  EXPECT_NE(file, nullptr) << path;
  std::vector<std::string> lines;
  if (file == nullptr) return lines;
  TextBuffer line = {NULL, 0, 0};
  while (ReadTextLine(file, &line)) {
    EXPECT_NE(line.text, nullptr) << "a line read gives a text, even an empty one";
    if (line.text == nullptr) break;
    lines.push_back(line.text);
  }
  *endStays = !ReadTextLine(file, &line);
  free(line.text);
  HostCloseTextFile(file);
  return lines;
}

}  // namespace

TEST(ReadTextLineTest, SplitsRealFilesAsTextModeReadsThem) {
  const std::string longLine(100000, 'L');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", {}},
      {"line feeds", "-client KNOWN\n-server KNOWN\n", {"-client KNOWN", "-server KNOWN"}},
      {"last line without line feed", "a\nb", {"a", "b"}},
      {"CR LF pairs", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR kept inside a line", "a\rb\n", {"a\rb"}},
      {"CR at the end of the file kept", "a\r", {"a\r"}},
      {"CR CR LF keeps the first CR", "a\r\r\nb\n", {"a\r", "b"}},
      {"empty lines", "\n\n", {"", ""}},
      {"empty CR LF line", "\r\n", {""}},
      {"NUL ends the text of its line only", std::string("a\0b\nc\n", 6), {"a", "c"}},
      {"0x1A ends the file", "a\nb\x1a" "c\nd\n", {"a", "b"}},
      {"0x1A first", "\x1a" "a\n", {}},
      {"0x1A after a line feed", "a\n\x1a\n", {"a"}},
      {"high bytes are data", "\xff\x80\n\xfe", {"\xff\x80", "\xfe"}},
      {"a very long line is one line", longLine + "\nnext\n", {longLine, "next"}},
  };
  TempDir dir("unit-textline");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / ("file" + std::to_string(n++));
    WriteFile(path, c.bytes);
    bool endStays = false;
    EXPECT_EQ(ReadAllLines(path, &endStays), c.lines);
    EXPECT_TRUE(endStays) << "a read after the end must answer false again";
  }
}

TEST(ReadTextLineTest, TheBufferIsReusedWithoutLeftoversOfLongerLines) {
  TempDir dir("unit-textline");
  WriteFile(dir / "f", "a long first line\nab\n\nc\n");
  HostTextFile* file = HostOpenTextFile((dir / "f").c_str());
  ASSERT_NE(file, nullptr);
  TextBuffer line = {NULL, 0, 0};
  std::vector<std::pair<std::string, size_t>> seen;
  while (ReadTextLine(file, &line)) seen.push_back({line.text, line.length});
  HostCloseTextFile(file);
  free(line.text);
  std::vector<std::pair<std::string, size_t>> expected = {
      {"a long first line", 17}, {"ab", 2}, {"", 0}, {"c", 1}};
  EXPECT_EQ(seen, expected);
}

TEST(ReadTextLineTest, ADirectoryOrAMissingFileDoesNotOpen) {
  TempDir dir("unit-textline");
  MakeDir(dir / "jvm.cfg");
  EXPECT_EQ(HostOpenTextFile((dir / "jvm.cfg").c_str()), nullptr);
  EXPECT_EQ(HostOpenTextFile((dir / "missing").c_str()), nullptr);
}
