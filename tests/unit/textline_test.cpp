// Reading text files line by line: the whole file as the POSIX host's text
// read gives it (as Windows text mode reads), split by NextTextLine, each
// line as C reads it (up to a NUL); and the whole-file read's limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "platform/host.h"
#include "unit_helpers.h"

namespace {

// Every line of the text, as C reads it, and whether a further split after
// the end still answers false.
std::vector<std::string> SplitLines(const char* text, size_t length, bool* endStays) {
  std::vector<std::string> lines;
  // NextTextLine keeps its place here between calls. The extra call after the loop gets the same
  // position, so it asks again at the end of the text.
  size_t position = 0;
  const char* line = nullptr;
  size_t lineLength = 0;
  // A line is a pointer and a length, so the copy is bounded by lineLength and cut at a NUL within
  // it: the three bytes a, NUL, b give "a".
  while (NextTextLine(text, length, &position, &line, &lineLength))
    lines.push_back(std::string(line, CTextLength(line, lineLength)));
  *endStays = !NextTextLine(text, length, &position, &line, &lineLength);
  return lines;
}

// Every line of the file at path, read whole as text.
std::vector<std::string> ReadAllLines(const std::string& path, bool* endStays) {
  ByteBuffer text = {NULL, 0, 0};
  // With UINT64_MAX as the limit nothing can be cut, so a whole read is the one right result.
  HostReadResult result = HostReadWholeFile(path.c_str(), hostText, UINT64_MAX, hostLimitCuts, &text);
  // The checks here are EXPECT because gtest's ASSERT macros work only in functions that return
  // void.
  EXPECT_EQ(result, hostReadWhole) << path;
  EXPECT_NE(text.bytes, nullptr) << "a file read gives bytes, even none";
  // SplitLines copies each line into a string of its own, so the lines outlive the buffer freed
  // next.
  std::vector<std::string> lines = SplitLines((const char*)text.bytes, text.length, endStays);
  FreeByteBuffer(&text);
  return lines;
}

}  // namespace

TEST(ReadTextLineTest, SplitsRealFilesAsTextModeReadsThem) {
  const std::string longLine(100000, 'L');
  struct Case {
    const char* name;
    // A std::string holds bytes after a NUL, but its literal then needs the length given, 6 for
    // the NUL case. The literals with 0x1A are split because a following c or a would be read as
    // another hex digit.
    std::string bytes;
    // A final line feed ends its line and starts no further one: two line feeds give two empty
    // lines, not three. Only the CR directly before a line feed is dropped, so CR CR LF leaves one
    // CR in the line.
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

TEST(ReadTextLineTest, EachLineHasItsOwnLength) {
  TempDir dir("unit-textline");
  WriteFile(dir / "f", "a long first line\nab\n\nc\n");
  ByteBuffer text = {NULL, 0, 0};
  ASSERT_EQ(HostReadWholeFile((dir / "f").c_str(), hostText, UINT64_MAX, hostLimitCuts, &text), hostReadWhole);
  std::vector<std::pair<std::string, size_t>> seen;
  size_t position = 0;
  const char* line = nullptr;
  size_t lineLength = 0;
  // Here the copy takes the full lineLength, without the cut at a NUL, so the length itself is
  // tested: it leaves out the line feed and must shrink again after a longer line, 17 then 2 then
  // 0.
  while (NextTextLine((const char*)text.bytes, text.length, &position, &line, &lineLength))
    seen.push_back({std::string(line, lineLength), lineLength});
  FreeByteBuffer(&text);
  std::vector<std::pair<std::string, size_t>> expected = {
      {"a long first line", 17}, {"ab", 2}, {"", 0}, {"c", 1}};
  EXPECT_EQ(seen, expected);
}

TEST(ReadTextLineTest, ADirectoryOrAMissingFileDoesNotOpen) {
  TempDir dir("unit-textline");
  // A directory under the name of a file: on some POSIX systems a plain open for reading succeeds
  // on one, so failure to open has to be ensured by the host code.
  MakeDir(dir / "jvm.cfg");
  EXPECT_EQ(HostOpenTextFile((dir / "jvm.cfg").c_str()), nullptr);
  EXPECT_EQ(HostOpenTextFile((dir / "missing").c_str()), nullptr);
  for (HostFileForm form : {hostText, hostBytes}) {
    ByteBuffer contents = {NULL, 0, 0};
    EXPECT_EQ(HostReadWholeFile((dir / "jvm.cfg").c_str(), form, 100, hostLimitCuts, &contents), hostReadNotOpened);
    EXPECT_EQ(HostReadWholeFile((dir / "missing").c_str(), form, 100, hostLimitCuts, &contents), hostReadNotOpened);
    // Both failed reads used the same buffer, and neither may have left any length in it. It is
    // still freed, as after a read that worked.
    EXPECT_EQ(contents.length, 0u);
    FreeByteBuffer(&contents);
  }
}

// A file of exactly the limit is whole. One byte more gives either the first limit bytes and
// hostReadCut, or no contents and hostReadTooLarge, as the rule says. In text form the limit
// applies after conversion: a CR LF b CR LF c is 7 bytes but 5 as text, so a limit of 4 keeps
// "a\nb\n".
TEST(ReadWholeFileTest, TheLimitCutsOrRefusesWhatIsLonger) {
  struct Case {
    const char* name;
    std::string bytes;
    HostFileForm form;
    uint64_t limit;
    HostLimitRule rule;
    HostReadResult result;
    std::string contents;
  } cases[] = {
      {"shorter than the limit", "abc", hostBytes, 4, hostLimitCuts, hostReadWhole, "abc"},
      {"exactly the limit", "abcd", hostBytes, 4, hostLimitRefuses, hostReadWhole, "abcd"},
      {"one byte over, cut", "abcde", hostBytes, 4, hostLimitCuts, hostReadCut, "abcd"},
      {"one byte over, refused", "abcde", hostBytes, 4, hostLimitRefuses, hostReadTooLarge, ""},
      {"an empty file", "", hostBytes, 0, hostLimitRefuses, hostReadWhole, ""},
      {"bytes keep CR LF and 0x1A", "a\r\nb\x1a" "c", hostBytes, 100, hostLimitCuts, hostReadWhole,
       "a\r\nb\x1a" "c"},
      {"text drops the CR of CR LF and ends at 0x1A", "a\r\nb\x1a" "c", hostText, 100, hostLimitCuts,
       hostReadWhole, "a\nb"},
      {"the limit counts the text as read", "a\r\nb\r\nc", hostText, 4, hostLimitCuts, hostReadCut, "a\nb\n"},
      {"a large file in many chunks", std::string(300000, 'x'), hostBytes, 1 << 20, hostLimitRefuses,
       hostReadWhole, std::string(300000, 'x')},
      {"a large file cut within a chunk", std::string(300000, 'x'), hostBytes, 200000, hostLimitCuts, hostReadCut,
       std::string(200000, 'x')},
  };
  TempDir dir("unit-wholefile");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / ("file" + std::to_string(n++));
    WriteFile(path, c.bytes);
    ByteBuffer contents = {NULL, 0, 0};
    EXPECT_EQ(HostReadWholeFile(path.c_str(), c.form, c.limit, c.rule, &contents), c.result);
    // Even an empty or refused read must give a block. This is an ASSERT because the next checks
    // read through the pointer.
    ASSERT_NE(contents.bytes, nullptr);
    EXPECT_EQ(std::string((const char*)contents.bytes, contents.length), c.contents);
    // The index is one past the contents, so the block holds at least length + 1 bytes and the NUL
    // is not counted in length.
    EXPECT_EQ(contents.bytes[contents.length], 0) << "a NUL follows the bytes";
    FreeByteBuffer(&contents);
  }
}

// A path's folder and name, split at its last separator: every separator
// given counts; a path without one has no folder and is all name, one whose
// only separator comes first has the empty folder.
TEST(TextTest, APathSplitsIntoItsFolderAndItsName) {
  const struct {
    const char* text;
    const char* characters;
    const char* folder;  // nullptr: none
    const char* name;
  } cases[] = {
      {"/a/b/libjvm.so", "/", "/a/b", "libjvm.so"},
      {"C:\\jdk\\bin/server\\jvm.dll", "\\/", "C:\\jdk\\bin/server", "jvm.dll"},
      {"C:\\jdk/bin", "\\/", "C:\\jdk", "bin"},
      {"C:\\jdk/bin", "\\", "C:", "jdk/bin"},
      {"/top", "/", "", "top"},
      {"dir/", "/", "dir", ""},
      {"jvm.dll", "\\/", nullptr, "jvm.dll"},
      {"", "/", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char* folder = PathFolder(c.text, c.characters);
    if (c.folder == nullptr) {
      EXPECT_EQ(nullptr, folder);
    } else {
      EXPECT_STREQ(c.folder, folder);
    }
    free(folder);
    EXPECT_STREQ(c.name, PathName(c.text, c.characters));
  }
}
