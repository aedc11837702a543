// The launcher's options and the VM option list: ParseLauncherOptions with
// the list it fills, what it names to run and what it writes, and the
// routines that append to the list (AppendVmOption, AddClassPathOption,
// AddCommandProperty).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "services/report.h"
#include "unit_helpers.h"
#include "vmstart/vmstart.h"
#include "../support/expected_texts.h"

namespace {

// The usage text for launcherName "tool" and the table of optionsCfg.
const char* const optionsCfg = "-client KNOWN\n-server KNOWN\n-hotspot ALIASED_TO -client\n-classic WARN\n";
// Follows optionsCfg row by row: a KNOWN row gives a line to select the VM, the ALIASED_TO row a
// synonym line, and the WARN row of -classic none. The default named is client, the first row.
const std::string usageText =
    "Usage: tool [-options] class [args...]\n"
    "           (to execute a class)\n"
    "   or  tool [-options] -jar jarfile [args...]\n"
    "           (to execute a jar file)\n"
    "\n"
    "where options include:\n"
    "    -client\t  to select the \"client\" VM\n"
    "    -server\t  to select the \"server\" VM\n"
    "    -hotspot\t  is a synonym for the \"client\" VM  [deprecated]\n"
    "                  The default VM is client.\n"
    "\n" +
    UsageOptionsText(':');

const std::string jpifHelpText = JpifHelpText();

const std::string exeJarHelpText = ExeJarHelpText();

// What -prof turns into, up to the file name. The name begins after the character that follows
// -prof, whatever it is: -prof:x.hprof gives x.hprof, and -profile loses its i and gives le. -prof
// alone gives java.prof.
const std::string prof = "-Xrunhprof:cpu=old,file=";

// The list the options go to, and what the parse names to run: the
// launch's own, kept here between the calls of one case.
VmOptionList optionList;
// Parse does not clear this before it parses, so a test that parses more than once has to reset
// it, and optionList, before each parse.
LaunchTarget target;
RuntimeRelease noRelease = {NULL, NULL};
// ParseOn points release at another runtime's release for one parse; otherwise it is noRelease, a
// runtime that gives no Java version.
LaunchFacts facts = {"tool", &vmTable, &noRelease, NULL};

// Only the array is freed. Entries can point straight at the arguments of a case or at a constant,
// which are not the list's to free. The fresh value also sets count and classPathOptions back to
// zero.
void ResetOptionList() {
  free(optionList.options);
  optionList = VmOptionList{};
}

// The option texts of the list, checking that no entry carries extraInfo.
std::vector<std::string> OptionTexts() {
  std::vector<std::string> texts;
  for (int i = 0; i < optionList.count; i++) {
    texts.push_back(optionList.options[i].optionString != NULL ? optionList.options[i].optionString : "<NULL>");
    EXPECT_EQ(optionList.options[i].extraInfo, nullptr) << "entry " << i;
  }
  return texts;
}

// The message of an option without its value the last parse gave, or NULL.
const char* missingValue;

// ParseLauncherOptions over *argc and *argv, which become the application's
// arguments when it returns true; *jarFile and *className what it names.
bool Parse(int* argc, char*** argv, char** jarFile, char** className, int* status) {
  // The count of -1 and the text "<not set>" are marks the parser has to overwrite. A parse that
  // lacks no value sets missingValue to NULL, so a test that finds NULL there knows the parser
  // wrote it.
  ArgVector appArgs = {-1, nullptr};
  missingValue = "<not set>";
  bool result =
      ParseLauncherOptions(ArgVector{*argc, *argv}, &facts, &optionList, &target, &appArgs, status, &missingValue);
  if (result) {
    *argc = appArgs.count;
    *argv = appArgs.values;
  }
  *jarFile = target.jarFile;
  *className = target.className;
  return result;
}

// One parse of args on a runtime whose release file gives javaVersion
// (NULL: none), from a fresh option list and target, its streams captured.
struct ParseRun {
  // The pointers argv, jarFile and className lead into the arguments given to ParseOn and hold
  // only while those live.
  bool result;
  int status;
  char** argv;
  char* jarFile;
  char* className;
  Captured output;
};

// Starts from an empty list and target, so cases do not see each other's options. Both stay filled
// afterwards for the caller to check.
ParseRun ParseOn(const char* javaVersion, ArgTexts& args) {
  ResetOptionList();
  target = LaunchTarget{};
  RuntimeRelease release = {(char*)javaVersion, NULL};
  facts.release = &release;
  ParseRun run = {false, -1, args.argv(), NULL, NULL, {}};
  int argc = args.argc();
  run.output = CaptureOutput([&] { run.result = Parse(&argc, &run.argv, &run.jarFile, &run.className, &run.status); });
  // The variable release is a local of this function, so facts must not keep its address after the
  // return.
  facts.release = &noRelease;
  return run;
}

// The option list, the target and the VM table are globals shared by the tests, so they are set up
// afresh before each test, and the list and the table are emptied after it. The table comes from
// optionsCfg, on which the expected usage text depends.
class OptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetOptionList();
    target = LaunchTarget{};
    traceEnabled = false;
    home_.reset(new RuntimeHome(optionsCfg));
    LoadTable(*home_);
  }
  void TearDown() override {
    ResetOptionList();
    ResetVmTable();
  }
  std::unique_ptr<RuntimeHome> home_;
};

}  // namespace

TEST_F(OptionsTest, ParsesTheOptionTableAndNamesWhatToRun) {
  // Indexes count from 0 in args, which has no program name in front. For -jar -verbose app.jar a
  // b the jar is at 2 and the application's arguments begin at 3, which leaves a count of 5 - 3 =
  // 2.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool result;
    // It is 1 when the parse returns true, and 0 when an option such as -help or -fullversion was
    // answered and ended it.
    int status;
    std::vector<std::string> options;
    int classAt, jarAt;  // index of the argument named, -1 for none
    int restFrom;        // where the application arguments begin (0: the vector is left as given)
    // The option -version sets versionOnly and stops the parse on the spot, so what follows it is
    // not looked at. With -showversion it is versionAndRun that is set, and parsing goes on to the
    // class.
    bool versionOnly, versionAndRun;
    std::string out, err;
  } cases[] = {
      {"no arguments", {}, true, 1, {}, -1, -1, 0, false, false, "", ""},
      {"a class and its arguments", {"Main", "a", "-b"}, true, 1, {}, 0, -1, 1, false, false, "", ""},
      {"options between -jar and the jar", {"-jar", "-verbose", "app.jar", "a", "b"}, true, 1, {"-verbose"}, -1,
       2, 3, false, false, "", ""},
      {"-jar after the class is an argument", {"Main", "-jar", "x"}, true, 1, {}, 0, -1, 1, false, false, "", ""},
      {"-jar with nothing after it", {"-jar"}, true, 1, {}, -1, -1, 0, false, false, "", ""},
      {"-jar twice", {"-jar", "-jar", "app.jar"}, true, 1, {}, -1, 2, 3, false, false, "", ""},
      {"-cp takes a value beginning with -", {"-cp", "-foo", "Main"}, true, 1, {"-Djava.class.path=-foo"}, 2,
       -1, 3, false, false, "", ""},
      {"-cp -server Main: the class path is -server", {"-cp", "-server", "Main"}, true, 1,
       {"-Djava.class.path=-server"}, 2, -1, 3, false, false, "", ""},
      {"without a release file --module-path takes no value", {"--module-path", "m", "x"}, true, 1,
       {"--module-path"}, 1, -1, 2, false, false, "", ""},
      {"each class path at its place", {"-classpath", "a:b", "-ea", "-cp", "c", "-cp", "", "Main"}, true, 1,
       {"-Djava.class.path=a:b", "-ea", "-Djava.class.path=c", "-Djava.class.path="}, 7, -1, 8, false, false,
       "", ""},
      {"-version ends parsing at once", {"-verbose", "-version", "Main", "-Xfuture", "-cp"}, true, 1,
       {"-verbose"}, -1, -1, 0, true, false, "", ""},
      {"-showversion goes on", {"-showversion", "Main", "a"}, true, 1, {}, 1, -1, 2, false, true, "", ""},
      {"translated options",
       {"-verbosegc", "-t", "-tm", "-debug", "-noclassgc", "-Xfuture", "-verify", "-verifyremote", "-noverify",
        "Main"},
       true, 1,
       {"-verbose:gc", "-Xt", "-Xtm", "-Xdebug", "-Xnoclassgc", "-Xverify:all", "-Xverify:all",
        "-Xverify:remote", "-Xverify:none"},
       9, -1, 10, false, false, "", ""},
      {"whole-text rows do not match longer texts",
       {"-verbosegcx", "-tt", "-tmx", "-debugx", "-Xfuture2", "-verifyx", "-noverifyx", "-jarx", "-versionx",
        "-helpx", "-hx", "-Xx", "-fullversionx", "-cpx", "-jpifhelpx", "Main"},
       true, 1,
       {"-verbosegcx", "-tt", "-tmx", "-debugx", "-Xfuture2", "-verifyx", "-noverifyx", "-jarx", "-versionx",
        "-helpx", "-hx", "-Xx", "-fullversionx", "-cpx", "-jpifhelpx"},
       15, -1, 16, false, false, "", ""},
      {"-prof and its file forms", {"-prof", "-prof:x.hprof", "-profile", "-prof:", "-prof=a=b"}, true, 1,
       {prof + "java.prof", prof + "x.hprof", prof + "le", prof, prof + "a=b"}, -1, -1, 0, false, false, "", ""},
      {"-ss -oss -ms -mx prefixes",
       {"-ss256k", "-oss1m", "-ms64m", "-mx", "-msfoo", "-Xmx64m", "-ssx", "-os1m", "-m64", "-Xms8m"}, true, 1,
       {"-Xss256k", "-Xoss1m", "-Xms64m", "-Xmx", "-Xmsfoo", "-Xmx64m", "-Xssx", "-os1m", "-m64", "-Xms8m"}, -1,
       -1, 0, false, false, "", ""},
      {"retired options warn and add nothing", {"-checksource", "-cs", "-noasyncgc", "-csx", "Main"}, true, 1,
       {"-csx"}, 4, -1, 5, false, false, "",
       "Warning: -checksource option is no longer supported.\n"
       "Warning: -cs option is no longer supported.\n"
       "Warning: -noasyncgc option is no longer supported.\n"},
      {"a lone - and other spellings pass through", {"-", "-HELP", "-Help", "--help", "-J-server"}, true, 1,
       {"-", "-HELP", "-Help", "--help", "-J-server"}, -1, -1, 0, false, false, "", ""},
      {"an empty argument is the class", {"", "x"}, true, 1, {}, 0, -1, 1, false, false, "", ""},
      {"arguments after the class are never options", {"-ea", "Main", "-verbose", "-cp"}, true, 1, {"-ea"}, 1,
       -1, 2, false, false, "", ""},
      {"-help", {"-verbose", "-help", "Main"}, false, 0, {"-verbose"}, -1, -1, 0, false, false, usageText, ""},
      {"-h", {"-h"}, false, 0, {}, -1, -1, 0, false, false, usageText, ""},
      {"-?", {"-?", "-X"}, false, 0, {}, -1, -1, 0, false, false, usageText, ""},
      {"-jpifhelp; only the first answering option counts", {"-jpifhelp", "-X"}, false, 0, {}, -1, -1, 0, false,
       false, jpifHelpText, ""},
      {"-exejarhelp", {"-exejarhelp", "-help"}, false, 0, {}, -1, -1, 0, false, false, exeJarHelpText, ""},
      {"-fullversion", {"-fullversion", "-help"}, false, 0, {}, -1, -1, 0, false, false, "",
       "tool full version \"1.4\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetOptionList();
    target = LaunchTarget{};
    ArgTexts args(c.args);
    int argc = args.argc();
    char** argv = args.argv();
    char* jarFile = NULL;
    char* className = NULL;
    // Status starts at -1 and result at the opposite of what is expected, so neither check can
    // pass unless the parse sets them.
    int status = -1;
    bool result = !c.result;
    Captured output =
        CaptureOutput([&] { result = Parse(&argc, &argv, &jarFile, &className, &status); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(OptionTexts(), c.options);
    EXPECT_EQ(target.versionOnly, c.versionOnly);
    EXPECT_EQ(target.versionAndRun, c.versionAndRun);
    EXPECT_EQ(output.out, c.out);
    EXPECT_EQ(output.err, c.err);
    // No case here lacks a needed value: where -cp comes last, it stands after -version or after
    // the class.
    EXPECT_EQ(missingValue, nullptr);
    if (!c.result) continue;
    EXPECT_EQ(className, c.classAt >= 0 ? args.at(c.classAt) : nullptr);
    EXPECT_EQ(jarFile, c.jarAt >= 0 ? args.at(c.jarAt) : nullptr);
    // Addresses are compared: the application's arguments are the tail of the given vector, not a
    // copy of it.
    EXPECT_EQ(argv, args.argv() + c.restFrom);
    EXPECT_EQ(argc, args.argc() - c.restFrom);
  }
}

TEST_F(OptionsTest, PassedThroughOptionsAreTheArgumentsThemselves) {
  ArgTexts args({"-Xmx64m", "-Dname=value", "-verbosegc", "Main"});
  int argc = args.argc();
  char** argv = args.argv();
  char* jarFile = NULL;
  char* className = NULL;
  int status = -1;
  ASSERT_TRUE(Parse(&argc, &argv, &jarFile, &className, &status));
  ASSERT_EQ(optionList.count, 3);
  // EXPECT_EQ on two char pointers compares addresses, so this shows that the list holds the
  // argument itself, and the arguments must outlive the list. The option -verbosegc is replaced by
  // another text, which is why that entry is compared by content.
  EXPECT_EQ(optionList.options[0].optionString, args.at(0));
  EXPECT_EQ(optionList.options[1].optionString, args.at(1));
  EXPECT_STREQ(optionList.options[2].optionString, "-verbose:gc");
}

TEST_F(OptionsTest, TheListGrowsKeepingItsOrder) {
  // The list has room for 4 options at first and doubles from there, so 5, 9 and 17 are counts
  // that make it grow, while 4 and 8 fill it exactly.
  for (int appended : {0, 1, 4, 5, 8, 9, 17, 100}) {
    SCOPED_TRACE(appended);
    ResetOptionList();
    std::vector<std::string> texts;
    for (int i = 0; i < appended; i++) texts.push_back("-Dn" + std::to_string(i));
    // Pointers are taken only once texts is complete: push_back can move the strings, and a short
    // string can keep its characters inside itself, so earlier pointers could be left dangling.
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(&text[0]);
    for (char* text : pointers) AppendVmOption(&optionList, text, NULL);
    EXPECT_EQ(optionList.count, appended);
    for (int i = 0; i < appended; i++) {
      EXPECT_EQ(optionList.options[i].optionString, pointers[i]) << "entry " << i;
      EXPECT_EQ(optionList.options[i].extraInfo, nullptr) << "entry " << i;
    }
  }
}

TEST_F(OptionsTest, ParsingGrowsTheListOfAnEarlierEntry) {
  // One entry is in the list before the parse and nine more follow, so the list passes both 4 and
  // 8. The parser appends after what it finds and does not replace the earlier class path: both
  // stay, in order.
  AddClassPathOption(&optionList, ".");
  ArgTexts args({"-a1", "-a2", "-a3", "-a4", "-cp", "x", "-a5", "-a6", "-a7", "-a8", "Main"});
  int argc = args.argc();
  char** argv = args.argv();
  char* jarFile = NULL;
  char* className = NULL;
  int status = -1;
  ASSERT_TRUE(Parse(&argc, &argv, &jarFile, &className, &status));
  std::vector<std::string> expected = {"-Djava.class.path=.", "-a1", "-a2", "-a3", "-a4", "-Djava.class.path=x",
                                       "-a5", "-a6", "-a7", "-a8"};
  EXPECT_EQ(OptionTexts(), expected);
}

TEST_F(OptionsTest, ClassPathAndCommandPropertyTexts) {
  std::vector<std::string> many;
  std::string manyText = "-Dsun.java.command=Main";
  for (int i = 0; i < 1000; i++) {
    many.push_back("arg" + std::to_string(i));
    manyText += " arg" + std::to_string(i);
  }
  // Each argument gets one blank before it, even an empty one: a, an empty argument and b give two
  // blanks between a and b, and a single empty argument leaves one at the end. Blanks inside an
  // argument are not marked, so "a b" and c give the same text as a, b and c.
  struct Case {
    const char* name;
    const char* className;
    const char* jarFile;
    std::vector<std::string> args;
    std::vector<std::string> options;
  } cases[] = {
      {"a class alone: no trailing blank", "Main", NULL, {}, {"-Dsun.java.command=Main"}},
      {"a jar with arguments", NULL, "app.jar", {"a", "b"}, {"-Dsun.java.command=app.jar a b"}},
      {"the class wins over a jar", "Main", "app.jar", {"x"}, {"-Dsun.java.command=Main x"}},
      {"an empty argument at the end", "Main", NULL, {""}, {"-Dsun.java.command=Main "}},
      {"an empty argument between two", "Main", NULL, {"a", "", "b"}, {"-Dsun.java.command=Main a  b"}},
      {"arguments with blanks are not quoted", "Main", NULL, {"a b", "c"}, {"-Dsun.java.command=Main a b c"}},
      {"nothing named: nothing appended", NULL, NULL, {"a"}, {}},
      {"a thousand arguments", "Main", NULL, many, {manyText}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetOptionList();
    ArgTexts args(c.args);
    LaunchTarget named = {};
    named.className = (char*)c.className;
    named.jarFile = (char*)c.jarFile;
    AddCommandProperty(&optionList, &named, ArgVector{args.argc(), args.argv()});
    EXPECT_EQ(OptionTexts(), c.options);
  }

  // An empty class path still makes an option, and a second call adds an entry instead of changing
  // the first.
  ResetOptionList();
  AddClassPathOption(&optionList, "");
  AddClassPathOption(&optionList, "/a b/x.jar:/c");
  std::vector<std::string> classPaths = {"-Djava.class.path=", "-Djava.class.path=/a b/x.jar:/c"};
  EXPECT_EQ(OptionTexts(), classPaths);
}

// What the options make on runtimes whose release file says more or less:
// --class-data-cache is the launcher's once the release file gives a Java
// version, the Java 9 forms count from Java 9 on, and a value or what
// follows -m is never taken for an option.
TEST_F(OptionsTest, TheRuntimesVersionDecidesWhichOptionsAreTheLaunchers) {
  // The arguments -p -verbose Main show the rule. On 1.8.0 both -p and -verbose are passed on as
  // options of their own; on 17 -verbose is the value of -p, and the one option
  // --module-path=-verbose is made. Main is the class both times.
  struct Case {
    const char* name;
    const char* javaVersion;
    std::vector<std::string> args;
    std::vector<std::string> options;
    // The plain option gives classDataKept and =clear gives classDataCleared. Another value, such
    // as =keep, leaves classDataNotAsked and passes the option on to the VM.
    ClassDataRequest classData;
    int classAt, jarAt;
    int restFrom;
    // The whole text after -m or --module=, although the list gets it split at the slash: m/p.Main
    // gives jdk.module.main=m and jdk.module.main.class=p.Main.
    const char* module;
  } cases[] = {
      {"no release file: --class-data-cache is the VM's", NULL, {"--class-data-cache", "Main"},
       {"--class-data-cache"}, classDataNotAsked, 1, -1, 2, NULL},
      {"no release file: --class-data-cache=clear is the VM's", NULL, {"--class-data-cache=clear", "Main"},
       {"--class-data-cache=clear"}, classDataNotAsked, 1, -1, 2, NULL},
      {"Java 8: --class-data-cache is the launcher's", "1.8.0", {"--class-data-cache", "-jar", "app.jar"}, {},
       classDataKept, -1, 2, 3, NULL},
      {"Java 8: between -jar and the jar", "1.8.0", {"-jar", "--class-data-cache=clear", "app.jar"}, {},
       classDataCleared, -1, 2, 3, NULL},
      {"Java 8: another value is the VM's", "1.8.0", {"--class-data-cache=keep", "Main"},
       {"--class-data-cache=keep"}, classDataNotAsked, 1, -1, 2, NULL},
      {"Java 8: a class path named --class-data-cache", "1.8.0", {"-cp", "--class-data-cache", "Main"},
       {"-Djava.class.path=--class-data-cache"}, classDataNotAsked, 2, -1, 3, NULL},
      {"Java 8: the Java 9 forms are the VM's", "1.8.0", {"-p", "-verbose", "Main"}, {"-p", "-verbose"},
       classDataNotAsked, 2, -1, 3, NULL},
      {"Java 17: -p takes a value beginning with -", "17", {"-p", "-verbose", "Main"},
       {"--module-path=-verbose"}, classDataNotAsked, 2, -1, 3, NULL},
      {"Java 17: -m takes the module whatever it is", "17", {"--class-data-cache", "-m", "-jar", "a"},
       {"-Djdk.module.main=-jar"}, classDataKept, -1, -1, 3, "-jar"},
      {"Java 17: the arguments after the module are the application's", "17",
       {"--module=m/p.Main", "--class-data-cache", "-cp"}, {"-Djdk.module.main=m", "-Djdk.module.main.class=p.Main"},
       classDataNotAsked, -1, -1, 1, "m/p.Main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArgTexts args(c.args);
    ParseRun run = ParseOn(c.javaVersion, args);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(missingValue, nullptr);
    EXPECT_EQ(OptionTexts(), c.options);
    EXPECT_EQ(target.classData, c.classData);
    EXPECT_EQ(run.className, c.classAt >= 0 ? args.at(c.classAt) : nullptr);
    EXPECT_EQ(run.jarFile, c.jarAt >= 0 ? args.at(c.jarAt) : nullptr);
    // Compared as strings, because the module can be part of a longer argument, as in
    // --module=m/p.Main, and NULL needs a text to stand for it.
    EXPECT_EQ(target.module != NULL ? std::string(target.module) : "<none>", c.module != NULL ? c.module : "<none>");
    EXPECT_EQ(run.argv, args.argv() + c.restFrom);
    EXPECT_EQ(run.output.err, "");
    EXPECT_EQ(run.output.out, "");
  }
}

// An option without its value ends the parse with the message the launch
// shows in its box before the usage text; the parse itself shows nothing.
TEST_F(OptionsTest, AMissingValueGivesTheMessageThatEndsTheLaunch) {
  struct Case {
    const char* name;
    const char* javaVersion;
    std::vector<std::string> args;
    // What was appended before the parse stopped stays in the list: -verbose before a -classpath
    // without a value is still there.
    std::vector<std::string> options;
    // Names the option as it was typed, so -p and --module-path differ and a joined form keeps its
    // equals sign.
    std::string message;
  } cases[] = {
      {"-cp as the last argument", NULL, {"-cp"}, {}, "-cp requires class path specification"},
      {"-classpath as the last argument", NULL, {"-verbose", "-classpath"}, {"-verbose"},
       "-classpath requires class path specification"},
      {"--module-path as the last argument", "17", {"--module-path"}, {}, "--module-path requires module path specification"},
      {"-p as the last argument", "17", {"-ea", "-p"}, {"-ea"}, "-p requires module path specification"},
      {"an empty joined value", "17", {"--add-opens="}, {}, "--add-opens= requires opens specification"},
      {"-m as the last argument", "17", {"-m"}, {}, "-m requires module name"},
      {"--module= without a module", "17", {"--module="}, {}, "--module= requires module name"},
      {"a module that begins with /", "17", {"--module", "/x"}, {}, "--module requires module name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArgTexts args(c.args);
    ParseRun run = ParseOn(c.javaVersion, args);
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.status, 1);
    ASSERT_NE(missingValue, nullptr);
    EXPECT_EQ(std::string(missingValue), c.message);
    EXPECT_EQ(OptionTexts(), c.options);
    EXPECT_EQ(run.output.out, "");
    EXPECT_EQ(run.output.err, "");
  }
}

TEST_F(OptionsTest, TheFirstClassPathOptionIsReplacedInItsPlace) {
  ReplaceFirstClassPathOption(&optionList, moduleRunClassPathOption);
  EXPECT_EQ(OptionTexts(), std::vector<std::string>{}) << "a list without a class path stays as it is";
  AppendVmOption(&optionList, (char*)"-ea", NULL);
  AddClassPathOption(&optionList, ".");
  AddClassPathOption(&optionList, "a");
  // Only the first of the two class paths changes: -ea stays at 0, the entry at 1 becomes the
  // empty class path, and the one for a stays at 2.
  ReplaceFirstClassPathOption(&optionList, moduleRunClassPathOption);
  EXPECT_EQ(OptionTexts(), (std::vector<std::string>{"-ea", "-Djava.class.path=", "-Djava.class.path=a"}));
  // The same address, not only the same text: the list takes the constant itself without copying
  // it.
  EXPECT_EQ(optionList.options[1].optionString, moduleRunClassPathOption);
  // Replacing an entry does not change this count: the two calls of AddClassPathOption made it 2.
  EXPECT_EQ(optionList.classPathOptions, 2);
}
