// Java version texts: what counts as one and how two of them order; the
// release file's values.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "runtime/release.h"
#include "runtime/version.h"
#include "unit_helpers.h"

// Checks how version texts are compared and recognised, and how values are taken from a runtime's
// release file. The comparison tests call the version functions directly, while the release tests
// go from text in memory to files in temporary directories. The fixture in between owns the two
// strings read from a release file, and they have to be freed before the next file is read. The
// last test covers selectors that name a minimum version.
TEST(Version, ComparesNumberByNumberAsDigitStrings) {
  struct Case {
    const char* a;
    const char* b;
    // In 1.8.0_381 against 8.0.382 the leading "1." goes, the underscore separates numbers as a
    // dot does, and 381 is less than 382, so the sign is -1.
    int order;  // the sign CompareVersions gives
  } cases[] = {
      {"9", "9", 0},
      {"17", "9", 1},
      {"9", "17", -1},
      {"17.0.15", "17", 1},
      {"17.0.0", "17", 0},
      {"17.0.2", "17.0.10", -1},
      {"25.0.3", "17.0.15", 1},
      // The "1." of Java 8 and older goes when the next number is 5 or more.
      {"1.8", "8", 0},
      {"1.8.0_381", "8.0.381", 0},
      {"1.8.0_381", "8.0.382", -1},
      {"1.5", "5", 0},
      {"1.10", "10", 0},
      {"1.4", "9", -1},
      {"1.4.2", "1.4", 1},
      {"1.4", "4", -1},
      {"1", "1.0", 0},
      // Build text after the numbers plays no part.
      {"25.0.3+9-LTS", "25.0.3", 0},
      {"17-ea", "17", 0},
      {"21.0.2+13", "21.0.2", 0},
      {"17.", "17", 0},
      {"17.x", "17", 0},
      // Leading zeros are dropped; length then decides.
      {"017", "17", 0},
      {"0009", "10", -1},
      {"000", "0", 0},
      {"123456789012345678901234567890", "123456789012345678901234567889", 1},
      {"99999999999999999999999999999", "100000000000000000000000000000", -1},
      {"1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20",
       "1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.21", -1},
      {"1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20", "1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19",
       1},
      // Not versions: they count as 0.
      {"", "0", 0},
      {"abc", "1", -1},
      {"+9", "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    int order = CompareVersions(c.a, c.b);
    // Reduces the result to its sign, because the size of a nonzero result is not part of what is
    // tested.
    EXPECT_EQ(order > 0 ? 1 : order < 0 ? -1 : 0, c.order);
    // Swapping the texts must turn the sign round, and equal texts must stay equal.
    int reverse = CompareVersions(c.b, c.a);
    EXPECT_EQ(reverse > 0 ? 1 : reverse < 0 ? -1 : 0, -c.order);
    // Equal versions count as at least: 17.0.0 satisfies 17 because the absent numbers count as 0.
    EXPECT_EQ(VersionAtLeast(c.a, c.b), c.order >= 0);
  }
}

TEST(Version, AVersionTextBeginsWithADigit) {
  for (const char* yes : {"9", "1.8.0_381", "25.0.3+9-LTS", "0"}) EXPECT_TRUE(IsVersionText(yes)) << yes;
  // The byte order mark and the 9 are separate literals, since a hex escape would otherwise take
  // the 9 as one more digit.
  for (const char* no : {"", " 9", "v9", "+9", "-1", "\xef\xbb\xbf" "9"}) EXPECT_FALSE(IsVersionText(no)) << no;
}

namespace {

std::string Value(const std::string& text, const char* name) {
  char* value = FindReleaseValue(text.data(), text.size(), name);
  std::string result = value != nullptr ? value : "<none>";
  free(value);
  return result;
}

}  // namespace

TEST(Release, TheFirstQuotedValueOfTheNamedLine) {
  struct Case {
    const char* name;
    // Texts holding a NUL byte are built with a length, as a plain literal would end at the NUL.
    // The 18 is thirteen characters of JAVA_VERSION= plus quote, 1, NUL, quote and line feed.
    std::string text;
    std::string javaVersion;
  } cases[] = {
      {"a JDK's file", "IMPLEMENTOR=\"Debian\"\nJAVA_RUNTIME_VERSION=\"17.0.15+6\"\nJAVA_VERSION=\"17.0.15\"\n",
       "17.0.15"},
      {"the first of two lines", "JAVA_VERSION=\"25\"\nJAVA_VERSION=\"17\"\n", "25"},
      {"no line feed at the end", "JAVA_VERSION=\"11.0.2\"", "11.0.2"},
      {"an empty value", "JAVA_VERSION=\"\"\n", ""},
      {"an unquoted value", "JAVA_VERSION=17\n", "<none>"},
      {"no closing quote on the line", "JAVA_VERSION=\"17\nX=\"y\"\n", "<none>"},
      {"a longer name is another name", "JAVA_VERSION_DATE=\"2025\"\n", "<none>"},
      {"only a whole name at the line's start", "XJAVA_VERSION=\"1\"\n JAVA_VERSION=\"2\"\n", "<none>"},
      {"the name in a value does not count", "A=\"\nJAVA_VERSION=\"9\"\"\n", "9"},
      {"the name cut at the end of the text", "JAVA_VERSION", "<none>"},
      {"the name and '=' at the end of the text", "JAVA_VERSION=", "<none>"},
      {"an opening quote at the end of the text", "JAVA_VERSION=\"", "<none>"},
      {"a NUL byte in the value", std::string("JAVA_VERSION=\"1\0\"\n", 18), "<none>"},
      {"a NUL byte elsewhere", std::string("A=\0\nJAVA_VERSION=\"21\"\n", 22), "21"},
      {"an empty file", "", "<none>"},
      {"text without line feeds", std::string(10000, 'x'), "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Value(c.text, "JAVA_VERSION"), c.javaVersion);
  }
}

namespace {

// Keeps one release result per test and frees its strings. The members have the names of the
// global functions they call, hence the leading :: in their bodies.
class ReleaseFileTest : public testing::Test {
 protected:
  void SetUp() override { runtimeRelease = RuntimeRelease{nullptr, nullptr}; }
  void TearDown() override {
    free(runtimeRelease.javaVersion);
    free(runtimeRelease.runtimeVersion);
    // Clearing the pointers lets TearDown run more than once: the case loop calls it, and gtest
    // calls it again at the end.
    runtimeRelease = RuntimeRelease{nullptr, nullptr};
  }
  // What the release file at home says, kept for the checks of one case.
  void ReadRuntimeRelease(const char* home) { runtimeRelease = ::ReadRuntimeRelease(home); }
  bool IsModernRuntime() { return ::IsModernRuntime(&runtimeRelease); }
  RuntimeRelease runtimeRelease;
};

}  // namespace

TEST_F(ReleaseFileTest, ModernOnlyWithAJavaVersionOfNineOrMore) {
  struct Case {
    const char* name;
    std::string file;  // empty: no release file at all
    // JDK 8 is not modern because 1.8.0_381 compares as 8, below 9. Without a usable JAVA_VERSION
    // the answer is false, even when the runtime version says 17.
    bool modern;
    std::string runtimeVersion;
  } cases[] = {
      {"no release file", "", false, "<none>"},
      {"JDK 17", "JAVA_RUNTIME_VERSION=\"17.0.15+6-Debian-1deb12u1\"\r\nJAVA_VERSION=\"17.0.15\"\r\n", true,
       "17.0.15+6-Debian-1deb12u1"},
      {"JDK 9", "JAVA_VERSION=\"9\"\n", true, "<none>"},
      {"JDK 8", "JAVA_VERSION=\"1.8.0_381\"\nJAVA_RUNTIME_VERSION=\"1.8.0_381-b09\"\n", false,
       "1.8.0_381-b09"},
      {"no JAVA_VERSION", "JAVA_RUNTIME_VERSION=\"17.0.15\"\n", false, "17.0.15"},
      {"an empty JAVA_VERSION", "JAVA_VERSION=\"\"\n", false, "<none>"},
      {"a JAVA_VERSION that is no version", "JAVA_VERSION=\"seventeen\"\n", false, "<none>"},
      {"binary bytes", std::string("\x7f" "ELF\0\0\x01\x02\x1a JAVA_VERSION=\"17\"\n", 26), false, "<none>"},
      {"JAVA_VERSION beyond the first megabyte", std::string(1 << 20, '#') + "\nJAVA_VERSION=\"17\"\n", false,
       "<none>"},
      {"JAVA_VERSION within the first megabyte of a larger file",
       "JAVA_VERSION=\"17\"\n" + std::string(3 << 20, '#'), true, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Frees the strings of the case before, which the next read would overwrite.
    TearDown();
    // A new directory for each case, so no release file is left over from the one before.
    TempDir home("unit-release");
    if (!c.file.empty()) WriteFile(home / "release", c.file);
    ReadRuntimeRelease(home.path().c_str());
    EXPECT_EQ(IsModernRuntime(), c.modern);
    EXPECT_EQ(runtimeRelease.runtimeVersion != nullptr ? runtimeRelease.runtimeVersion : "<none>",
              c.runtimeVersion);
  }
}

TEST_F(ReleaseFileTest, ADirectoryNamedReleaseIsNoFile) {
  TempDir home("unit-release");
  // The name exists but has no file contents to read, which must give the same result as no file.
  MakeDir(home / "release");
  ReadRuntimeRelease(home.path().c_str());
  EXPECT_FALSE(IsModernRuntime());
  EXPECT_EQ(runtimeRelease.javaVersion, nullptr);
}

TEST(Version, MinimumVersionSelectorsAreNumbersAndDotsThenOnePlus) {
  for (const char* yes : {"1.8+", "8+", "11+", "17+", "21.0.2+", "0+", "007+", "1.2.3.4.5.6.7.8.9.10+"})
    EXPECT_TRUE(IsMinimumVersionSelector(yes)) << yes;
  // Digits are needed on both sides of a dot, so 17.+ and 17..0+ fail. 1.8.0_381+ fails too,
  // although 1.8.0_381 is a version text.
  for (const char* no : {"17", "+", "+17", "17++", "17+ ", " 17+", "17.+", ".17+", "17..0+", "1.8.0_381+",
                         "17-ea+", "\xef\xbb\xbf" "17+", "", "1.4", "C:\\jre+", "17+x"})
    EXPECT_FALSE(IsMinimumVersionSelector(no)) << no;
}
