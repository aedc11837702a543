// The Java 9 command line: ExpandModernArguments over real argument files,
// with and without JDK_JAVA_OPTIONS; which arguments it reads as argument
// files and which it leaves as they are (the values of options, what
// follows the class, the jar or the module to run).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cmdline_helpers.h"
#include "unit_helpers.h"
#include "services/report.h"
#include "vmstart/vmstart.h"

namespace {

// The expanded vector of "prog" followed by args, run in dir; javaOptions
// NULL for no JDK_JAVA_OPTIONS. The program's name is left out of the
// result.
Args Expand(const TempDir& dir, const Args& args, const char* javaOptions, std::string* err) {
  Args all = {"prog"};
  all.insert(all.end(), args.begin(), args.end());
  ArgTexts texts(all);
  // Names such as @f are relative, so the files of dir are found only from inside it. The working
  // directory belongs to the whole process and is put back for the tests that follow; getcwd with
  // NULL allocates the text, hence the free.
  char* saved = getcwd(NULL, 0);
  EXPECT_EQ(chdir(dir.path().c_str()), 0);
  ArgVector expanded = {0, NULL};
  Captured output =
      CaptureOutput([&] { expanded = ExpandModernArguments(ArgVector{texts.argc(), texts.argv()}, javaOptions); });
  EXPECT_EQ(chdir(saved), 0);
  free(saved);
  *err = output.err;
  EXPECT_EQ(output.out, "");
  Args result = VectorTexts(expanded.count, expanded.values);
  EXPECT_EQ(result.front(), "prog");
  result.erase(result.begin());
  return result;
}

// Gives each test a directory with three argument files: f holds a plain option, cp an option that
// waits for a value, and stop the switch that ends the reading. Tracing is off because the tests
// compare the error stream as a whole.
class ModernArgsTest : public testing::Test {
 protected:
  void SetUp() override {
    traceEnabled = false;
    WriteFile(dir_ / "f", "-Dfrom=file\n");
    WriteFile(dir_ / "cp", "-cp\n");
    WriteFile(dir_ / "stop", "--disable-@files\n");
  }
  TempDir dir_{"unit-modernargs"};
};

}  // namespace

TEST_F(ModernArgsTest, ArgumentFilesAreReadWhereAnOptionOrItsValueMayStand) {
  // What a file holds is judged as if it stood on the command line. For @cp @f Main @f the first
  // file gives -cp, so -Dfrom=file from the second is the class path, Main is the class, and the
  // last @f is left to the application.
  struct Case {
    const char* name;
    Args args;
    Args expanded;
  } cases[] = {
      {"an argument file among the options", {"-ea", "@f", "Main"}, {"-ea", "-Dfrom=file", "Main"}},
      {"after the class: the application's", {"Main", "@f"}, {"Main", "@f"}},
      {"in the place of a value", {"-cp", "@f", "Main", "@f"}, {"-cp", "-Dfrom=file", "Main", "@f"}},
      {"the argument after -jar is the jar, whatever it is", {"-jar", "-verbose", "@f"}, {"-jar", "-verbose", "@f"}},
      {"in the place of the jar", {"-jar", "@f", "@f"}, {"-jar", "-Dfrom=file", "@f"}},
      {"in the place of the module", {"-m", "@f", "@f"}, {"-m", "-Dfrom=file", "@f"}},
      {"after --module=", {"--module=m/x", "@f"}, {"--module=m/x", "@f"}},
      {"-p takes a value", {"-p", "x", "@f", "Main"}, {"-p", "x", "-Dfrom=file", "Main"}},
      {"a joined value takes nothing after it", {"--class-path=x", "@f", "Main"},
       {"--class-path=x", "-Dfrom=file", "Main"}},
      {"--class-data-cache is an option", {"--class-data-cache", "@f", "Main"},
       {"--class-data-cache", "-Dfrom=file", "Main"}},
      {"the option in a file takes the value after it", {"@cp", "@f", "Main", "@f"},
       {"-cp", "-Dfrom=file", "Main", "@f"}},
      {"--disable-@files stops the reading", {"--disable-@files", "@f", "Main"}, {"@f", "Main"}},
      {"--disable-@files from a file", {"@stop", "@f", "Main"}, {"@f", "Main"}},
      {"--disable-@files as a value stays", {"-cp", "--disable-@files", "@f", "Main"},
       {"-cp", "--disable-@files", "-Dfrom=file", "Main"}},
      {"--disable-@files after the class stays", {"Main", "--disable-@files"}, {"Main", "--disable-@files"}},
      {"@@ stands for @ and is looked at as that", {"@@x", "@f"}, {"@x", "@f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_EQ(Expand(dir_, c.args, NULL, &err), c.expanded);
    EXPECT_EQ(err, "");
  }
}

// The variable's options come first; an option there that waits for its
// value does not take the command line's first argument.
TEST_F(ModernArgsTest, JdkJavaOptionsComeFirstAndEndWithTheirOwnValues) {
  // With -cp alone in the variable, --disable-@files on the command line still works as the
  // switch: it is dropped and @f stays as written. Had it been taken as the value of -cp, it would
  // have stayed in the list and @f would have been read.
  struct Case {
    const char* name;
    const char* javaOptions;
    Args args;
    Args expanded;
  } cases[] = {
      {"an option and an argument file", "-Dx=1 @f", {"Main"}, {"-Dx=1", "-Dfrom=file", "Main"}},
      {"a value that looks like -jar", "-cp -jar", {"Main"}, {"-cp", "-jar", "Main"}},
      {"an empty value", "-cp ''", {"Main"}, {"-cp", "", "Main"}},
      {"a value missing at the end", "-cp", {"--disable-@files", "@f", "Main"}, {"-cp", "@f", "Main"}},
      {"a value missing at the end, then a file", "-cp", {"@f", "Main"}, {"-cp", "-Dfrom=file", "Main"}},
      {"--disable-@files holds for the command line", "--disable-@files", {"@f", "Main"}, {"@f", "Main"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_EQ(Expand(dir_, c.args, c.javaOptions, &err), c.expanded);
    // The note repeats the variable's text as given, so @f shows in it as @f and not as the option
    // read from the file.
    EXPECT_EQ(err, std::string("NOTE: Picked up JDK_JAVA_OPTIONS: ") + c.javaOptions + "\n");
  }
}

TEST_F(ModernArgsTest, WhatJdkJavaOptionsMayNotHoldEndsTheLaunch) {
  // The case -cp x Main shows that values are told from arguments: x is passed over as the value
  // of -cp, and only Main is refused. An empty argument is refused here, though the test above
  // accepts one as the value of -cp.
  struct Case {
    const char* name;
    const char* javaOptions;
    std::string message;
  } cases[] = {
      {"-jar", "-jar x.jar", "Error: -jar is not allowed in JDK_JAVA_OPTIONS"},
      {"a class after a value", "-cp x Main", "Error: Main is not allowed in JDK_JAVA_OPTIONS"},
      {"-jar from an argument file", "@f -jar", "Error: -jar is not allowed in JDK_JAVA_OPTIONS"},
      {"an empty argument", "-Dx=1 ''", "Error: an empty argument is not allowed in JDK_JAVA_OPTIONS"},
      {"-version", "-version", "Error: -version is not allowed in JDK_JAVA_OPTIONS"},
      {"an argument file that is not there", "@missing", "Error: could not open `missing'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArgTexts texts({"prog", "Main"});
    // The statement runs in a child process, so its chdir leaves the test's own directory alone.
    // Should chdir fail, the child reaches the end of the block without exiting, which fails the
    // case. Eq compares the whole error stream, so any text besides the message fails it too.
    EXPECT_EXIT(
        {
          if (chdir(dir_.path().c_str()) == 0) ExpandModernArguments(ArgVector{texts.argc(), texts.argv()}, c.javaOptions);
        },
        testing::ExitedWithCode(1), testing::Eq(BoxLine(c.message)));
  }
}
