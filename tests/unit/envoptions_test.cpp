// The JDK_JAVA_OPTIONS environment variable of Java 9 and later, split
// into options (SplitJavaOptions). The table of cases is also run through
// the real java launcher of the test JDK, with a probe class that prints
// the options the VM was created with.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cmdline_helpers.h"
#include "services/report.h"
#include "unit_helpers.h"
#include "services/arglist.h"
#include "vmstart/envoptions.h"

namespace {

// The options of text; {"<unmatched>"} when the reader refuses it.
std::vector<std::string> SplitOptions(const std::string& text) {
  ArgList args = {NULL, 0, 0};
  bool split = SplitJavaOptions(text.c_str(), &args);
  std::vector<std::string> texts = split ? Texts(args) : std::vector<std::string>{"<unmatched>"};
  if (!split) {
    EXPECT_EQ(args.count, 0) << "a refused text added options";
  }
  FreeArgList(&args);
  return texts;
}

// The options java makes of JDK_JAVA_OPTIONS=text; {"<unmatched>"} when it
// refuses the text for an unmatched quote, {"<main class>"} when it takes
// an option of the text for a main class.
std::vector<std::string> JavaSplitsOptions(const std::string& text) {
  ProcessSpec run = JavaRun({"-cp", std::string(JAVA_FIXTURES) + "/probe", "probe.InputArgs"});
  run.unsetEnv = {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS"};
  run.setEnv.push_back({"JDK_JAVA_OPTIONS", text});
  ProcessResult result = RunProcess(run);
  if (result.err.find("Unmatched quote in environment variable JDK_JAVA_OPTIONS") != std::string::npos)
    return {"<unmatched>"};
  if (result.err.find("Cannot specify main class in environment variable JDK_JAVA_OPTIONS") != std::string::npos)
    return {"<main class>"};
  if (result.status != 0) return {"<java failed: " + result.err + ">"};
  std::vector<std::string> options;
  std::istringstream lines(result.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("option=", 0) == 0) options.push_back(FromCodePoints(line.substr(7)));
  }
  return options;
}

struct OptionsCase {
  const char* name;
  std::string text;
  Args options;  // {"<unmatched>"}: refused for an unmatched quote
  // What java makes of the text: the same options, unless given here.
  Args java = {"<same>"};
};

const std::vector<OptionsCase>& OptionsCases() {
  static const std::vector<OptionsCase> cases = {
      {"nothing", "", {}},
      {"only white space", " \t\n ", {}},
      {"blanks", "-Da=1 -Db=2", {"-Da=1", "-Db=2"}},
      {"every white space of isspace", " \t-Da=1\n-Db=2\r\f\v-Dc \v", {"-Da=1", "-Db=2", "-Dc"}},
      {"a no-break space is no white space", "-Da=\xc2\xa0x -Db", {"-Da=\xc2\xa0x", "-Db"}},
      {"double and single quotes group", "-Da=\"x y\" -Db='p\tq'", {"-Da=x y", "-Db=p\tq"}},
      {"quotes within an option", "-Da=\"x\"y\"z w\" -Db=x\"\"y", {"-Da=xyz w", "-Db=xy"}},
      {"the other kind of quote is a byte", "-Da='x\"y'z -Db=\"'\"", {"-Da=x\"yz", "-Db='"}},
      {"a backslash escapes nothing", "-Da=\\\"x y\\\" -Db=\\n\\", {"-Da=\\x y\\", "-Db=\\n\\"}},
      {"a line feed in quotes stays", "-Da=\"x\ny\"", {"-Da=x\ny"}},
      {"no comments", "-Da=#x -D#y", {"-Da=#x", "-D#y"}},
      {"an empty quoted option, which java takes for a main class", "-Da \"\"", {"-Da", ""}, {"<main class>"}},
      {"'@' is an option like any other", "-Da @file", {"-Da", "@file"}, {"<not asked>"}},
      {"an unmatched double quote", "-Da=\"x", {"<unmatched>"}},
      {"an unmatched single quote", "-Da=1 -Db='x", {"<unmatched>"}},
      {"a quote opened after blanks", "-Da=x\" y", {"<unmatched>"}},
      {"a backslash does not escape the closing quote", "-Da=\"a\\\" -Db=c\"", {"<unmatched>"}},
      {"a quote last", "-Da \"", {"<unmatched>"}},
  };
  return cases;
}

}  // namespace

TEST(JavaOptionsTest, SplitsAsJavaDoes) {
  for (const OptionsCase& c : OptionsCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitOptions(c.text), c.options);
  }
}

TEST(JavaOptionsTest, AppendsAfterWhatTheListHoldsAndARefusalLeavesItAsItWas) {
  ArgList args = {NULL, 0, 0};
  AppendArg(&args, CopyText("before"));
  ASSERT_TRUE(SplitJavaOptions("-Da '-Db c'", &args));
  EXPECT_EQ(Texts(args), (Args{"before", "-Da", "-Db c"}));
  EXPECT_FALSE(SplitJavaOptions("-Dx -Dy -Dz=\"", &args));
  EXPECT_EQ(Texts(args), (Args{"before", "-Da", "-Db c"}));
  FreeArgList(&args);
}

TEST(JavaOptionsTest, JavaSplitsTheRecordedCasesAsRecorded) {
  for (const OptionsCase& c : OptionsCases()) {
    if (c.java == Args{"<not asked>"}) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JavaSplitsOptions(c.text), c.java == Args{"<same>"} ? c.options : c.java);
  }
}
