// Reporting helpers with the real POSIX host: the allocation that never
// returns NULL, the message box, the timer conversion, and the text helpers
// (formatted copies, growing buffers, host queries that grow their buffer).
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "services/hosttext.h"
#include "services/report.h"
#include "unit_helpers.h"

// The unit tests also run under AddressSanitizer: let malloc return NULL
// for an impossible size, as the C library does, so that the failure path
// of AllocOrExit is reached; the core frees little on purpose.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:detect_leaks=0";
}

TEST(AllocOrExitTest, EndsWithStatusOneAndThePerrorLineWhenMallocFails) {
  const size_t impossible[] = {SIZE_MAX, SIZE_MAX / 2, (size_t)1 << 62};
  for (size_t size : impossible) {
    SCOPED_TRACE(size);
    // Under AddressSanitizer its own warning line comes first; the
    // launcher's output is the perror line alone.
    EXPECT_EXIT(AllocOrExit(size), testing::ExitedWithCode(1),
                testing::MatchesRegex("(==[0-9]+==WARNING: AddressSanitizer failed to allocate 0x[0-9a-f]+ bytes\n)?"
                                      "malloc: [^\n]+\n"));
  }
}

TEST(AllocOrExitTest, GivesUsableBlocksForOrdinarySizesAndZero) {
  const size_t sizes[] = {0, 1, 64, 100000};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    char* block = (char*)AllocOrExit(size);
    ASSERT_NE(block, nullptr);
    memset(block, 'x', size);  // the sanitizer build catches a short block
    free(block);
  }
}

TEST(ShowErrorTest, WritesOneBoxLineOrNothingForNull) {
  EXPECT_EQ(CaptureOutput([] { ShowError(NULL); }).err, "");
  Captured shown = CaptureOutput([] { ShowError("Error: could not find Java 2 Runtime Environment."); });
  EXPECT_EQ(shown.err, BoxLine("Error: could not find Java 2 Runtime Environment."));
  EXPECT_EQ(shown.out, "");
}

TEST(ShowErrorTest, ShowErrorWithFormatsItsOneArgument) {
  struct Case {
    const char* format;
    std::string argument;
    std::string message;
  } cases[] = {
      {"Error loading: %s", "/opt/jre/lib/x/a.so", "Error loading: /opt/jre/lib/x/a.so"},
      {"Error: %s VM not supported", "classic", "Error: classic VM not supported"},
      {"%s requires class path specification", "-cp", "-cp requires class path specification"},
      {"Error: could not open `%s'", "", "Error: could not open `'"},
      // The argument is copied as it is, never read as a format.
      {"Error: Unable to resolve VM alias %s", "%s%d%%", "Error: Unable to resolve VM alias %s%d%%"},
      {"%s", std::string(5000, 'p'), std::string(5000, 'p')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 60));
    EXPECT_EQ(std::string(MessageWith(c.format, c.argument.c_str())), c.message);
    Captured shown = CaptureOutput([&] { ShowErrorWith(c.format, c.argument.c_str()); });
    EXPECT_EQ(shown.err, BoxLine(c.message));
    EXPECT_EQ(shown.out, "");
  }
}

TEST(TimerTest, ConvertsTicksOfTheNanosecondCounter) {
  ReadTimer();  // asks the frequency: 1,000,000,000 on this host
  struct Case {
    int64_t ticks, micros;
  } cases[] = {
      {1000000000, 1000000}, {999, 0}, {1000, 1}, {1999, 1}, {0, 0}, {-1999, -1}, {3600 * (int64_t)1000000000, 3600000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(TimerToMicros(c.ticks), c.micros);
  }
  int64_t first = ReadTimer();
  int64_t second = ReadTimer();
  EXPECT_GT(first, 0);
  EXPECT_GE(second, first);
}

TEST(TimerTest, TimingLineShowsTheElapsedMicroseconds) {
  int64_t start = ReadTimer();
  Captured line = CaptureOutput([&] { PrintTimingLine("%ld micro seconds to parse jvm.cfg\n", start); });
  EXPECT_TRUE(FullMatch(line.out, "[0-9]+ micro seconds to parse jvm.cfg\n"))
      << line.out;
  EXPECT_EQ(line.err, "");
}

TEST(TextTest, FormatTextAndCopiesGiveExactTexts) {
  std::string huge(100000, 'h');
  struct Case {
    const char* name;
    std::function<char*()> make;
    std::string expected;
  } cases[] = {
      {"empty format", [] { return FormatText("%s", ""); }, ""},
      {"conversions", [] { return FormatText("%s/lib/%s/%s", "/jre", "server", "libjvm.so"); },
       "/jre/lib/server/libjvm.so"},
      {"number and width", [] { return FormatText("[%5s|%d]", "x", -42); }, "[    x|-42]"},
      {"longer than any fixed buffer", [&] { return FormatText("-Djava.class.path=%s", huge.c_str()); },
       "-Djava.class.path=" + huge},
      {"copy", [] { return CopyText("-client"); }, "-client"},
      {"copy of nothing", [] { return CopyText(""); }, ""},
      {"part", [] { return CopyTextPart("-server KNOWN", 7); }, "-server"},
      {"empty part", [] { return CopyTextPart("abc", 0); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char* text = c.make();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), c.expected);
    free(text);
  }
}

TEST(TextTest, TextBufferKeepsEveryAppendAndGrowsGeometrically) {
  TextBuffer buffer = {NULL, 0, 0};
  AppendText(&buffer, "", 0);
  ASSERT_NE(buffer.text, nullptr) << "an empty append still gives a terminated text";
  EXPECT_STREQ(buffer.text, "");
  AppendText(&buffer, "abcdef", 3);  // only the given length
  AppendChar(&buffer, '-');
  AppendText(&buffer, "xyz", 3);
  EXPECT_STREQ(buffer.text, "abc-xyz");
  EXPECT_EQ(buffer.length, 7u);

  std::string expected = "abc-xyz";
  std::set<size_t> capacities;
  for (int i = 0; i < 100000; i++) {
    char c = (char)('a' + i % 26);
    AppendChar(&buffer, c);
    expected += c;
    capacities.insert(buffer.capacity);
    ASSERT_GT(buffer.capacity, buffer.length) << "no room for the terminator at " << i;
  }
  std::string tail(5000, 't');
  AppendText(&buffer, tail.c_str(), tail.size());
  expected += tail;
  EXPECT_EQ(buffer.length, expected.size());
  EXPECT_EQ(std::string(buffer.text), expected);
  EXPECT_LE(capacities.size(), 20u) << "the buffer grows by steps too small for linear appends";
  free(buffer.text);
}

// Host-like queries: the answer needs `length` bytes and its terminator.
static size_t answerLength;
static int queryCalls;
static size_t AnswerQuery(char* buffer, size_t size) {
  queryCalls++;
  if (answerLength == 0) return 0;
  if (answerLength >= size) return size;
  memset(buffer, 'q', answerLength);
  buffer[answerLength] = '\0';
  return answerLength;
}

TEST(TextTest, QueryHostTextGrowsUntilTheAnswerFits) {
  const size_t lengths[] = {0, 1, 259, 260, 1000, 70000};
  for (size_t length : lengths) {
    SCOPED_TRACE(length);
    answerLength = length;
    queryCalls = 0;
    char* text = QueryHostText(AnswerQuery);
    EXPECT_EQ(std::string(text), std::string(length, 'q'));
    EXPECT_LE(queryCalls, 10);
    free(text);
  }
}
