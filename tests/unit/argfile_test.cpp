// Argument files of the Java 9 command line (ParseArgumentFile) and the
// argument list it fills. The tables of cases are also run through the
// real java launcher of the test JDK, so that what is recorded here as
// java's reading is what java does.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "cmdline_helpers.h"
#include "services/report.h"
#include "unit_helpers.h"
#include "vmstart/argfile.h"
#include "services/arglist.h"

namespace {

// The arguments of an argument file's bytes; {"<refused>"} when the reader
// refuses them. The bytes are handed over in a block of exactly their size.
std::vector<std::string> ReadArgFile(const std::string& bytes) {
  char* block = (char*)malloc(bytes.size() + 1);
  memcpy(block, bytes.data(), bytes.size());
  ArgList args = {NULL, 0, 0};
  // The length is passed along because the bytes may hold a NUL, which has to reach the parser
  // instead of ending the text.
  bool parsed = ParseArgumentFile(block, bytes.size(), &args);
  // The texts are copied into strings here, so they outlive the list and the block freed below.
  std::vector<std::string> texts = parsed ? Texts(args) : std::vector<std::string>{"<refused>"};
  if (!parsed) {
    // The list started empty, so a count other than 0 means the parser kept arguments from before
    // the refusal. EXPECT is used because an ASSERT cannot return from a function that has a
    // result.
    EXPECT_EQ(args.count, 0) << "a refused file added arguments";
  }
  FreeArgList(&args);
  free(block);
  return texts;
}

// The application arguments java reads from an argument file of bytes,
// after the main class on the file's first line; {"<java failed: ...>"}
// when it does not run the class.
std::vector<std::string> JavaReadsArgFile(const TempDir& dir, const std::string& bytes) {
  std::string path = dir / "args";
  // The line feed ends the class name and puts the tested bytes at the start of a line, where they
  // would be in a file of their own. Without it, a case beginning with '#' or a letter would run
  // into the class name.
  WriteFile(path, "app.Main\n" + bytes);
  ProcessResult result = RunProcess(JavaRun({"-cp", std::string(JAVA_FIXTURES) + "/classes", "@" + path}));
  // A failure comes back as a one-element list, so the caller's comparison fails and prints java's
  // own message.
  if (result.status != 0) return {"<java failed: " + result.err + ">"};
  std::vector<std::string> args;
  std::istringstream lines(result.out);
  std::string line;
  while (std::getline(lines, line)) {
    // Matches at position 0 only; the program's other output lines are skipped.
    if (line.rfind("codepoints=", 0) != 0) continue;
    // Each argument is the text between a '[' and the next ']', as code points, so blanks, line
    // feeds and other control characters in an argument cannot be mistaken for separators. An
    // empty pair of brackets still counts as an argument.
    for (size_t open = line.find('['); open != std::string::npos; open = line.find('[', open + 1))
      args.push_back(FromCodePoints(line.substr(open + 1, line.find(']', open) - open - 1)));
    // A line without brackets gives an empty list, which is a valid reading (no arguments) and
    // differs from finding no such line at all.
    return args;
  }
  return {"<java printed no arguments: " + result.out + ">"};
}

// One row serves two tests: args is compared with ReadArgFile's result and with
// JavaReadsArgFile's, so a changed expectation must hold for both readers.
struct ArgFileCase {
  const char* name;
  std::string bytes;
  Args args;  // what both the launcher and java read
};

// Cases on which the launcher reads as java does.
const std::vector<ArgFileCase>& SharedArgFileCases() {
  // Some literals are split after a hex escape, because "\x01b" would be read as one escape: b is
  // a hex digit too. In the row with open quotes and carriage returns, the CR closes the quote
  // after ab; then the quote after cd opens a new one around the blank, which gives "cd ef".
  static const std::vector<ArgFileCase> cases = {
      {"an empty file", "", {}},
      {"only white space and comments", " \t\n\r\f#x\n  # y \"z\n", {}},
      {"white space: blank, tab, line feed, carriage return, form feed", "a b\tc\nd\re\ff\r\ng",
       {"a", "b", "c", "d", "e", "f", "g"}},
      {"a vertical tab is no white space", "a\vb", {"a\vb"}},
      {"control bytes are bytes", "a\x01" "b \x7f", {"a\x01" "b", "\x7f"}},
      {"a byte order mark belongs to the first argument", "\xef\xbb\xbf" "a b", {"\xef\xbb\xbf" "a", "b"}},
      {"UTF-8 is bytes", "-Dname=caf\xc3\xa9 \xe2\x82\xac", {"-Dname=caf\xc3\xa9", "\xe2\x82\xac"}},
      {"double quotes group white space", "-cp \"a b\tc\" x", {"-cp", "a b\tc", "x"}},
      {"single quotes group white space", "'p q' r", {"p q", "r"}},
      {"quotes within an argument", "a\"b c\"d", {"ab cd"}},
      {"a path with a quoted blank", "c:\\Program\" \"Files", {"c:\\Program Files"}},
      {"the other kind of quote is a byte", "a'b\"c'd \"e'f\"", {"ab\"cd", "e'f"}},
      {"empty quotes make an empty argument", "a \"\" '' b", {"a", "", "", "b"}},
      {"empty quotes ended by a line feed", "\"\"\n", {""}},
      {"an unquoted backslash stays", "a\\b c\\ d\\", {"a\\b", "c\\", "d\\"}},
      {"an unquoted backslash does not escape a quote", "\\\"a b\"", {"\\a b"}},
      {"escaped backslashes in quotes", "\"c:\\\\Program Files\\\\Java\"", {"c:\\Program Files\\Java"}},
      {"escapes in quotes", "\"a\\nb\\tc\\rd\\fe\\x\\\"q\\\\z\\ y\"", {"a\nb\tc\rd\fex\"q\\z y"}},
      {"an escaped quote in single quotes", "'a\\'b'", {"a'b"}},
      {"an escaped backslash last in the file", "\"a\\\\", {"a\\"}},
      {"an open quote ends at the line feed", "\"ab\ncd\"", {"ab", "cd"}},
      {"an open quote ends at a carriage return", "\"ab\rcd\" \"ef\r\ngh", {"ab", "cd ef", "gh"}},
      {"an open quote ends at the end of the file", "x \"a b", {"x", "a b"}},
      {"the manual's open quotes: one argument per line", "-cp \"lib/\ncool/\napp/\njars\n",
       {"-cp", "lib/", "cool/", "app/", "jars"}},
      {"the manual's open quotes with backslashes: one argument", "-cp \"lib/\\\ncool/\\\napp/\\\njars\n",
       {"-cp", "lib/cool/app/jars"}},
      {"a continuation drops the leading white space",
       "-cp \"/lib/cool app/jars:\\\n    /lib/another app/jars\"\n",
       {"-cp", "/lib/cool app/jars:/lib/another app/jars"}},
      {"a continuation after CR LF or a lone CR", "\"a\\\r\n  b\" \"c\\\r\td\"", {"ab", "cd"}},
      {"a continuation drops blank lines too", "\"a\\\n\n \r\n  b\"", {"ab"}},
      {"an escaped blank after a continuation stays", "\"ab\\\n  \\ cd\"", {"ab cd"}},
      {"an escape after a continuation is an escape", "-cp \"/lib/cool\\\n\\app/jars\"\n",
       {"-cp", "/lib/coolapp/jars"}},
      {"a continuation up to the closing quote", "\"a\\\n  \"b a\"\\\n  b\" ab\"cd\\\n  ef\"gh",
       {"ab", "ab", "abcdefgh"}},
      {"a '#' after a continuation is a byte", "x \"a\\\n  #b\"", {"x", "a#b"}},
      {"a backslash last on its line outside quotes stays", "ab\\\n  cd", {"ab\\", "cd"}},
      {"comments at the start of lines", "#c\n  #x\nq", {"q"}},
      {"a comment after an argument", "ab #c\nd", {"ab", "d"}},
      {"a comment ends at a carriage return", "a #c\rd", {"a", "d"}},
      {"a comment does not continue or quote", "#c\\\nd #e \"f\ng", {"d", "g"}},
      {"'#' in quotes", "\"a#b\" '#' c", {"a#b", "#", "c"}},
      {"'@' is an argument like any other", "@f2 @@f2 @", {"@f2", "@@f2", "@"}},
      {"white space at the end", "\"a\"  \n\n", {"a"}},
  };
  return cases;
}

// Cases on which java loses or joins arguments: a '#' inside an argument,
// or the end of the file while an empty argument or an escape is pending.
// The launcher keeps what comes before the '#' and ends every argument
// that began, as its contract says.
struct ArgFileDifference {
  const char* name;
  // A std::string, since two rows hold a NUL byte. They are built with an explicit length (6 and
  // 5), as a plain literal would end at the NUL.
  std::string bytes;
  Args launcher;  // {"<refused>"}: the launcher refuses the file
  Args java;
};

const std::vector<ArgFileDifference>& DifferentArgFileCases() {
  // For the launcher a '#' outside quotes ends the argument and starts a comment up to the line's
  // end: "x a#b y\nz" gives x, a, z. Java drops the pending unquoted part but keeps a part already
  // taken from quotes and joins it to what follows: in the row with the escaped '#', the b is lost
  // and "#" meets "z" as "#z".
  static const std::vector<ArgFileDifference> cases = {
      {"'#' inside an argument: java drops the argument", "a#b\n", {"a"}, {}},
      {"a URL with a fragment: java drops it", "-Durl=http://h/#frag\nx", {"-Durl=http://h/", "x"}, {"x"}},
      {"'#' inside the second argument", "x a#b y\nz", {"x", "a", "z"}, {"x", "z"}},
      {"'#' after a quoted part: java joins the next line's argument", "x\"a\"#b y\nz", {"xa", "z"},
       {"xaz"}},
      {"'#' after a quoted part and comment lines", "x\"a\"#b\n#c\n\"d e\"", {"xa", "d e"}, {"xad e"}},
      {"'#' after an unquoted backslash", "x\\#b y\nz", {"x\\", "z"}, {"z"}},
      {"'#' after an escaped '#'", "\"\\#\"b#\nz", {"#b", "z"}, {"#z"}},
      {"'#' after a quoted part at the end of the file", "\"a\"#b", {"a"}, {}},
      {"empty quotes at the end of the file", "x \"\"", {"x", ""}, {"x"}},
      {"an opening quote last in the file", "x \"", {"x", ""}, {"x"}},
      {"a backslash last in the file within quotes", "\"ab\\", {"ab"}, {}},
      {"a continuation last in the file", "x \"ab\\\n", {"x", "ab"}, {"x"}},
      {"a NUL byte: the launcher refuses the file", std::string("a\0b c\n", 6), {"<refused>"}, {"a", "c"}},
      {"a NUL byte last: java makes an empty argument", std::string("a b\n\0", 5), {"<refused>"},
       {"a", "b", ""}},
  };
  return cases;
}

}  // namespace

TEST(ArgListTest, AppendsKeepTheOrderAndAClosingNull) {
  // A zeroed list is the valid empty state: the first append has to cope with items being NULL.
  ArgList args = {NULL, 0, 0};
  std::vector<std::string> expected;
  for (int i = 0; i < 1000; i++) {
    // The list needs a copy of its own, because the temporary string is gone at the end of this
    // statement.
    AppendArg(&args, CopyText(std::to_string(i).c_str()));
    expected.push_back(std::to_string(i));
    ASSERT_EQ(args.count, i + 1);
    // Capacity must stay above the count, not merely reach it, as the closing NULL takes a slot
    // too. Being an ASSERT, this also stops the test before the next line would read outside the
    // array.
    ASSERT_GT(args.capacity, args.count);
    ASSERT_EQ(args.items[args.count], nullptr);
  }
  EXPECT_EQ(Texts(args), expected);
  // Keeps the arguments 0 to 9; the append below must then land at index 10, directly after them.
  TruncateArgList(&args, 10);
  expected.resize(10);
  EXPECT_EQ(Texts(args), expected);
  AppendArg(&args, CopyText("after"));
  expected.push_back("after");
  EXPECT_EQ(Texts(args), expected);
  // Truncating to 0 empties the list but keeps its array, so items[0] can still be read and is the
  // closing NULL. Only FreeArgList puts items back to NULL.
  TruncateArgList(&args, 0);
  EXPECT_EQ(args.count, 0);
  EXPECT_EQ(args.items[0], nullptr);
  FreeArgList(&args);
  EXPECT_EQ(args.items, nullptr);
  EXPECT_EQ(args.count, 0);
  EXPECT_EQ(args.capacity, 0);
}

TEST(ArgFileTest, ReadsAsJavaDoes) {
  for (const ArgFileCase& c : SharedArgFileCases()) {
    // Names the row in a failure message; the loop goes on with the remaining rows after a failed
    // EXPECT.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadArgFile(c.bytes), c.args);
  }
}

TEST(ArgFileTest, KeepsWhatJavaLoses) {
  for (const ArgFileDifference& c : DifferentArgFileCases()) {
    SCOPED_TRACE(c.name);
    // Only the launcher's column is checked here; the java column is compared with the real java
    // in the last test.
    EXPECT_EQ(ReadArgFile(c.bytes), c.launcher);
  }
}

TEST(ArgFileTest, AppendsAfterWhatTheListHoldsAndARefusalLeavesItAsItWas) {
  ArgList args = {NULL, 0, 0};
  AppendArg(&args, CopyText("before"));
  // The 7 bytes end with the closing quote, without a line feed, so the end of the input has to
  // end the last argument.
  ASSERT_TRUE(ParseArgumentFile("a \"b c\"", 7, &args));
  EXPECT_EQ(Texts(args), (Args{"before", "a", "b c"}));
  // Length 5 takes in the NUL at index 3. By then x is already a complete argument, yet neither x
  // nor y may stay in the list.
  EXPECT_FALSE(ParseArgumentFile("x y\0z", 5, &args));
  EXPECT_EQ(Texts(args), (Args{"before", "a", "b c"}));
  // Only the length counts: the byte after it is not read.
  ASSERT_TRUE(ParseArgumentFile("p q\0", 3, &args));
  // Here the NUL at index 3 lies just beyond the length of 3, so the text is accepted and q ends
  // with the input.
  EXPECT_EQ(Texts(args), (Args{"before", "a", "b c", "p", "q"}));
  FreeArgList(&args);
}

TEST(ArgFileTest, LongFilesAndArguments) {
  std::string many, expectedLong(200000, 'L');
  Args expected;
  for (int i = 0; i < 50000; i++) {
    // A line such as -Dp7="v 7" must come out as -Dp7=v 7: the quotes go, the blank stays.
    many += "-Dp" + std::to_string(i) + "=\"v " + std::to_string(i) + "\"\n";
    expected.push_back("-Dp" + std::to_string(i) + "=v " + std::to_string(i));
  }
  EXPECT_EQ(ReadArgFile(many), expected);
  // One argument of 200000 bytes between two short ones shows that its neighbours are kept apart
  // from it.
  EXPECT_EQ(ReadArgFile("x " + expectedLong + " y"), (Args{"x", expectedLong, "y"}));
  // The same length inside a quote that is never closed, so the end of the file ends the argument.
  EXPECT_EQ(ReadArgFile("\"" + expectedLong), (Args{expectedLong}));
}

// Ties the tables to the java of the test JDK, which is started once for each row. If a row fails
// here but passes in the launcher's test, the recorded reading of java is what does not match.
TEST(ArgFileTest, JavaReadsTheRecordedCasesAsRecorded) {
  TempDir dir("unit-argfile");
  for (const ArgFileCase& c : SharedArgFileCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JavaReadsArgFile(dir, c.bytes), c.args);
  }
  for (const ArgFileDifference& c : DifferentArgFileCases()) {
    SCOPED_TRACE(c.name);
    // These rows have a column of their own for java, so the launcher's expectation can change
    // without touching this check.
    EXPECT_EQ(JavaReadsArgFile(dir, c.bytes), c.java);
  }
}

