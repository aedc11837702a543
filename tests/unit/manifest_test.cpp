// The main section of a jar's manifest: FindManifestAttribute over
// manifest bytes in memory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "jar/manifest.h"

namespace {

// The attribute's value in text, handed over in a block of exactly its
// size; "<none>" for NULL.
std::string Attribute(const std::string& text, const char* name) {
  char* block = (char*)malloc(text.size() + 1);
  // Copies by length, not up to a terminator, because some rows hold NUL bytes inside their text.
  memcpy(block, text.data(), text.size());
  char* value = FindManifestAttribute(block, text.size(), name);
  std::string result = value != nullptr ? std::string(value) : "<none>";
  free(value);
  free(block);
  return result;
}

}  // namespace

// Each row goes through Attribute, so one string comparison covers both a found value and a
// missing attribute. Neighbouring rows pin a limit from both sides, as the names of 70 and 71
// bytes do.
TEST(ManifestTest, FindsTheMainSectionsAttributes) {
  // The table keeps only the c_str() pointers of these two, so they have to outlive it.
  const std::string name70(70, 'n'), name71(71, 'n');
  const std::string longValue(70000, 'v');
  std::string continued = "Long: ";
  // Each round adds 70 bytes of the value, a line end and the blank that opens the next
  // continuation. 70,000 / 70 makes 1,000 rounds, the first of them completing the line that
  // "Long: " began.
  for (size_t i = 0; i < longValue.size(); i += 70) continued += longValue.substr(i, 70) + "\r\n ";
  // The loop leaves a single blank after its last line end. This closes it as a continuation of a
  // blank alone, which must add nothing to the value.
  continued += "\r\n";
  struct Case {
    const char* name;
    // A std::string, so that a row can hold NUL bytes by giving its length: 16 for the first such
    // row, 12 bytes up to the blank after the colon, then a, NUL, b and the line feed.
    std::string text;
    const char* attribute;
    std::string value;  // "<none>": not found
  } cases[] = {
      {"line feeds", "Manifest-Version: 1.0\nMain-Class: app.Main\n", "Main-Class", "app.Main"},
      {"CR LF", "Manifest-Version: 1.0\r\nMain-Class: app.Main\r\n", "Main-Class", "app.Main"},
      {"a lone CR", "Manifest-Version: 1.0\rMain-Class: app.Main\r", "Main-Class", "app.Main"},
      {"mixed line ends", "A: 1\rB: 2\r\nMain-Class: m\nC: 3", "Main-Class", "m"},
      {"the first attribute", "Manifest-Version: 1.0\nMain-Class: m\n", "Manifest-Version", "1.0"},
      {"the last line without a line end", "A: 1\nMain-Class: app.Main", "Main-Class", "app.Main"},
      {"names compare without case", "main-CLASS: m\n", "Main-Class", "m"},
      {"the name asked in another case", "Main-Class: m\n", "MAIN-class", "m"},
      {"a continuation drops its blank", "Add-Opens: java.base/java.l\n ang=ALL-UNNAMED\n", "Add-Opens",
       "java.base/java.lang=ALL-UNNAMED"},
      {"continuations after CR LF and CR", "X: a\r\n b\r c\r\n", "X", "abc"},
      {"a continuation keeps its further blanks", "X: a\n  b\n", "X", "a b"},
      {"a continuation of a blank alone adds nothing", "X: a\n \n b\n", "X", "ab"},
      {"a continuation inside a multi-byte character", "T: caf\xc3\n \xa9!\n", "T", "caf\xc3\xa9!"},
      {"a value of 70,000 bytes over 1,000 lines", continued, "Long", longValue},
      {"blanks of the value stay", "Main-Class:  app.Main  \n", "Main-Class", " app.Main  "},
      {"an empty value", "X: \nY: 1\n", "X", ""},
      {"a colon in the value", "Class-Path: a:b c.jar\n", "Class-Path", "a:b c.jar"},
      {"the main section ends at the first empty line", "A: 1\n\nMain-Class: m\n", "Main-Class", "<none>"},
      {"an empty CR LF line ends it too", "A: 1\r\n\r\nMain-Class: m\r\n", "Main-Class", "<none>"},
      {"an empty line first: no main section", "\nMain-Class: m\n", "Main-Class", "<none>"},
      {"a line of one blank is a continuation, no empty line", "A: 1\n \nMain-Class: m\n", "Main-Class", "m"},
      {"the main section's attribute, not the entry's", "A: 1\n\nName: x\nMain-Class: m\n", "Name", "<none>"},
      {"no blank after the colon", "Main-Class:app.Main\n", "Main-Class", "<none>"},
      {"a blank before the colon", "Main-Class : app.Main\n", "Main-Class", "<none>"},
      {"no colon", "Main-Class app.Main\n", "Main-Class", "<none>"},
      {"the name alone", "Main-Class", "Main-Class", "<none>"},
      {"a name with a dot is no name", "Main.Class: m\n", "Main.Class", "<none>"},
      {"a name of 70 bytes", name70 + ": v\n", name70.c_str(), "v"},
      {"a name of 71 bytes is no name", name71 + ": v\n", name71.c_str(), "<none>"},
      {"a name beginning with '-'", "-X: v\n", "-X", "<none>"},
      {"a name beginning with '_'", "_X: v\n", "_X", "<none>"},
      {"a name beginning with a digit, with '-' and '_'", "9a-b_c: v\n", "9A-B_C", "v"},
      {"a longer name is another name", "Main-Class-Path: x\n", "Main-Class", "<none>"},
      {"a shorter name is another name", "Main-Clas: x\n", "Main-Class", "<none>"},
      {"an empty name is never found", ": x\n", "", "<none>"},
      {"lines that are no attributes are skipped", "bogus line\nMain-Class: m\n", "Main-Class", "m"},
      {"a skipped line's continuation joins nothing", "bogus\n more\nMain-Class: m\n", "Main-Class", "m"},
      {"a continuation after a skipped line does not join the attribute before",
       "Main-Class: m\nbogus\n more\n", "Main-Class", "m"},
      {"a continuation first is skipped", " Main-Class: m\n", "Main-Class", "<none>"},
      {"the last of two counts", "Main-Class: a\nmain-class: b\n", "Main-Class", "b"},
      {"a value with a NUL byte is skipped", std::string("Main-Class: a\0b\n", 16), "Main-Class", "<none>"},
      {"the one before a skipped NUL value stays", std::string("Main-Class: x\nMain-Class: a\0b\n", 30),
       "Main-Class", "x"},
      {"a NUL byte in another line", std::string("A\0: 1\nMain-Class: m\n", 20), "Main-Class", "m"},
      {"a NUL byte in a continuation", std::string("Main-Class: a\n \0\n", 17), "Main-Class", "<none>"},
      {"0x1A last is no part of the text", "Main-Class: a\x1a", "Main-Class", "a"},
      {"0x1A elsewhere is a byte", "Main-Class: a\x1a" "b\n", "Main-Class", "a\x1a" "b"},
      {"only 0x1A", "\x1a", "Main-Class", "<none>"},
      {"empty text", "", "Main-Class", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Attribute(c.text, c.attribute), c.value);
  }
}

// The calls on text pass a length shorter than the array, whose remaining bytes are still
// readable. A search that ran past its length would therefore show up as a wrong value.
TEST(ManifestTest, ReadsOnlyTheBytesItIsGiven) {
  const char text[] = "A: 1\nMain-Class: app.Main\n";
  // "A: 1" and its line feed are 5 bytes, so the text given ends just before Main-Class.
  char* cut = FindManifestAttribute(text, 5, "Main-Class");
  EXPECT_EQ(cut, nullptr);
  free(cut);
  // Of the 26 bytes 21 are given, without "Main" and the line feed. The value then stops where the
  // text does, at "app.".
  char* shortened = FindManifestAttribute(text, strlen(text) - 5, "Main-Class");
  ASSERT_NE(shortened, nullptr);
  EXPECT_STREQ(shortened, "app.");
  free(shortened);
  // A NULL text of length 0 counts as having no attributes.
  EXPECT_EQ(FindManifestAttribute(NULL, 0, "Main-Class"), nullptr);
}
