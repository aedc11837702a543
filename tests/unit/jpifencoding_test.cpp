// Which jpif texts look like UTF-16, which the launcher does not read: a
// byte-order mark of UTF-16 at the start, or a NUL byte in the line of row
// 1 (the first line that is no comment).
#include <gtest/gtest.h>

#include <string>

#include "appdesc/appdesc.h"

TEST(JpifEncoding, Utf16IsToldByItsMarkOrANulInRowOne) {
  struct Case {
    const char* name;
    std::string text;
    bool utf16;
  };
  const Case cases[] = {
      {"UTF-16 little-endian mark", std::string("\xff\xfe" "C\0:\0", 6), true},
      {"UTF-16 big-endian mark", std::string("\xfe\xff\0C\0:", 6), true},
      {"the mark alone", "\xff\xfe", true},
      {"UTF-16 without a mark", std::string("C\0:\0\\\0\n\0", 8), true},
      {"a NUL at the end of row 1", std::string("C:\\jre\0\n", 8), true},
      {"a row 1 that begins with NUL, after comments", std::string("# a\n# b\n\0x\n", 11), true},
      {"a NUL in a comment before row 1", std::string("# a\0b\nC:\\jre\n", 13), false},
      {"a NUL in row 2 only", std::string("C:\\jre\napp\0Main\n", 16), false},
      {"the UTF-8 mark", "\xef\xbb\xbf" "C:\\jre\n", false},
      {"a single FF byte", "\xff", false},
      {"ANSI text", "C:\\Program Files\\j\xe9\n", false},
      {"comments only", "# one\n# two\n", false},
      {"nothing", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.utf16, JpifLooksLikeUtf16(c.text.data(), c.text.size()));
  }
}
