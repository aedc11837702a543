// The reporting code over a fake host: message boxes as recorded calls, and
// the timer with a counter of a chosen frequency or with none at all.
//
// The timer's frequency is asked once per process, so every timer case runs
// in a fresh child process (a death test that exits with 0) and reports what
// it saw on its standard error stream, which the parent compares exactly.
// The parent itself never reads the timer.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_host.h"
#include "services/report.h"

namespace {

// The child exits inside the macro, so whatever the body does to fakeHost is lost with it and the
// parent's copy keeps its defaults. A body therefore sets only what differs from those, and its
// result has to come back as text: the whole error stream must equal expected, final newline
// included.
void ExpectInFreshProcess(const std::function<std::string()>& body, const std::string& expected) {
  EXPECT_EXIT(
      {
        std::string seen = body();
        fputs(seen.c_str(), stderr);
        fflush(stderr);
        exit(0);
      },
      testing::ExitedWithCode(0), testing::Eq(expected));
}

std::string Number(int64_t value) {
  return std::to_string((long long)value);
}

std::string TimingLine(int64_t start) {
  // Text still buffered from before would otherwise be written into the capture and appear in
  // front of the timing line.
  fflush(stdout);
  testing::internal::CaptureStdout();
  PrintTimingLine("%ld micro seconds to parse jvm.cfg\n", start);
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(FakeTimerTest, WithoutACounterEveryReadingAndConversionIsZero) {
  ExpectInFreshProcess(
      [] {
        fakeHost.counterPresent = false;
        // Readings are supplied although the counter is absent, so that a reading taken anyway
        // would show as 5 or 6 instead of 0.
        fakeHost.readings = {5, 6};
        std::string seen = "read " + Number(ReadTimer()) + " " + Number(ReadTimer());
        seen += "; micros " + Number(TimerToMicros(1000000)) + " " + Number(TimerToMicros(-7));
        // A start of 3 against a reading of 0 is a difference of -3 ticks, yet the line must say
        // 0. The counts that follow show that the absence is remembered too: several readings, one
        // question.
        seen += "; line " + TimingLine(3);
        seen += "frequency asked " + std::to_string(fakeHost.frequencyQueries) + ", counter read " +
                std::to_string(fakeHost.timerQueries) + "\n";
        return seen;
      },
      "read 0 0; micros 0 0; line 0 micro seconds to parse jvm.cfg\nfrequency asked 1, counter read 0\n");
}

TEST(FakeTimerTest, TheFrequencyIsAskedOnceOnTheFirstReading) {
  ExpectInFreshProcess(
      [] {
        fakeHost.frequency = 1000000;
        fakeHost.readings = {10, 20, 30};
        // Converting does not ask for the frequency itself, so before the first reading even
        // 1000000 ticks give 0. The same call after the readings gives 1000000.
        std::string seen = "before " + Number(TimerToMicros(1000000)) + " asked " +
                           std::to_string(fakeHost.frequencyQueries);
        // Each reading has its own statement because the operands of + may be evaluated in any
        // order, which could swap 10, 20 and 30.
        seen += "; read " + Number(ReadTimer());
        seen += " " + Number(ReadTimer());
        seen += " " + Number(ReadTimer());
        seen += "; after " + Number(TimerToMicros(1000000));
        seen += "; frequency asked " + std::to_string(fakeHost.frequencyQueries) + ", counter read " +
                std::to_string(fakeHost.timerQueries) + "\n";
        return seen;
      },
      "before 0 asked 0; read 10 20 30; after 1000000; frequency asked 1, counter read 3\n");
}

// At 3579545 ticks a second, 4 ticks are 4000000 / 3579545 = 1 microsecond; dividing first would
// give 0. Minus 4 ticks give -1, not -2, which tells truncation from rounding down. The
// 86400-second row checks that the product, about 3.1e17, still fits 64 bits.
TEST(FakeTimerTest, TicksBecomeMicrosecondsMultiplyingFirstAndTruncatingTowardZero) {
  struct Case {
    int64_t frequency;
    std::vector<std::pair<int64_t, int64_t>> conversions;  // ticks, microseconds
  } cases[] = {
      {3579545,
       {{3579545, 1000000}, {3, 0}, {4, 1}, {0, 0}, {-3, 0}, {-4, -1}, {7159090, 2000000},
        {3579545LL * 86400, 86400000000LL}}},
      {1000000000, {{1000000000, 1000000}, {999, 0}, {1000, 1}}},
      {3, {{1, 333333}, {3, 1000000}, {2, 666666}}},
      {1, {{5, 5000000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    std::string expected;
    for (const auto& conversion : c.conversions)
      expected += Number(conversion.first) + " -> " + Number(conversion.second) + "\n";
    ExpectInFreshProcess(
        [&] {
          fakeHost.frequency = c.frequency;
          fakeHost.readings = {1};
          // Only here to make the timer learn the frequency; without it every conversion below
          // would be 0.
          ReadTimer();
          std::string seen;
          for (const auto& conversion : c.conversions)
            seen += Number(conversion.first) + " -> " + Number(TimerToMicros(conversion.first)) + "\n";
          return seen;
        },
        expected);
  }
}

// The difference is cut to 32 bits before printing: 2^32 + 5 leaves 5, 2^31 sets just the sign bit
// and gives -2147483648, and 2^32 - 1 is all ones, so -1.
TEST(FakeTimerTest, TimingLinesShowTheLow32BitsAsASignedNumber) {
  struct Case {
    int64_t start, reading;
    std::string number;
  } cases[] = {
      {0, 1234, "1234"},
      {0, (1LL << 32) + 5, "5"},
      {0, 1LL << 31, "-2147483648"},
      {0, (1LL << 32) - 1, "-1"},
      {100, 40, "-60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ExpectInFreshProcess(
        [&] {
          fakeHost.frequency = 1000000;  // one tick is one microsecond
          fakeHost.readings = {c.reading};
          return TimingLine(c.start);
        },
        c.number + " micro seconds to parse jvm.cfg\n");
  }
}

class FakeBoxTest : public testing::Test {
 protected:
  // These tests run in the parent process, where fakeHost outlives each test and its boxes would
  // add up.
  void SetUp() override { fakeHost.boxes.clear(); }
};

TEST_F(FakeBoxTest, ShowErrorOfNullShowsNothing) {
  ShowError(NULL);
  EXPECT_TRUE(fakeHost.boxes.empty());
}

TEST_F(FakeBoxTest, EachMessageIsOneBoxWithTheLaunchersTitle) {
  struct Case {
    const char* format;  // NULL: the argument is shown with ShowError
    std::string argument;
    std::string text;
  } cases[] = {
      {NULL, "Error: could not find Java 2 Runtime Environment.", "Error: could not find Java 2 Runtime Environment."},
      {NULL, "", ""},
      {"Error loading: %s", "C:\\j2re\\bin\\jvm.dll", "Error loading: C:\\j2re\\bin\\jvm.dll"},
      {"Error: no `%s' JVM", "", "Error: no `' JVM"},
      {"%s requires class path specification", "-classpath", "-classpath requires class path specification"},
      {"Error: Unable to resolve VM alias %s", "-a%s%n", "Error: Unable to resolve VM alias -a%s%n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // SetUp runs once for the whole table, so each row has to drop the box of the row before it.
    fakeHost.boxes.clear();
    if (c.format == NULL) ShowError(c.argument.c_str());
    else ShowErrorWith(c.format, c.argument.c_str());
    // Must be an ASSERT: with no box recorded, boxes[0] below would be out of range.
    ASSERT_EQ(fakeHost.boxes.size(), 1u);
    EXPECT_EQ(fakeHost.boxes[0].text, c.text);
    EXPECT_EQ(fakeHost.boxes[0].title, "Java Virtual Machine Launcher");
  }
}

// While captured, descriptor 1 is a file, and the fake box records that file's size when it is
// shown. The 7 bytes of "pending" sit in stdio's buffer until something flushes them, so a size of
// 7 proves the flush came first; the final text alone could not, as the test flushes again itself.
TEST_F(FakeBoxTest, PendingStandardOutputIsFlushedBeforeTheBox) {
  fflush(stdout);
  testing::internal::CaptureStdout();
  printf("pending");
  ShowErrorWith("Error: %s VM not supported", "classic");
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "pending");
  ASSERT_EQ(fakeHost.boxes.size(), 1u);
  EXPECT_EQ(fakeHost.boxes[0].stdoutBytesAtShow, 7) << "the box came before the launcher's own output";
}
