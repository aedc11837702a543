// The walk over the launcher options (vmstart/argwalk.h): where each
// argument of a vector stands under each set of rules a stage gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vmstart/argwalk.h"

namespace {

// The places of args, one letter each: o an option, v a value, t what to
// run, a the application's.
std::string Places(WalkRules rules, const std::vector<std::string>& args) {
  static const char letters[] = {'o', 'v', 't', 'a'};
  ArgWalk walk = StartArgumentWalk(rules);
  std::string places;
  for (const std::string& arg : args) places += letters[WalkArgument(&walk, arg.c_str(), NULL)];
  return places;
}

const WalkRules oldParse = {false, false};  // a runtime without a release file
const WalkRules modernParse = {true, false};  // the VM selection and the option parser on Java 9+
const WalkRules expansion = {true, true};     // argument files and JDK_JAVA_OPTIONS

}  // namespace

TEST(ArgWalkTest, EachArgumentStandsWhereItsRulesPutIt) {
  struct Case {
    const char* name;
    WalkRules rules;
    std::vector<std::string> args;
    std::string places;
  } cases[] = {
      {"a class and its arguments", oldParse, {"-ea", "Main", "-cp", "x"}, "otaa"},
      {"-cp takes the next argument, whatever it is", oldParse, {"-cp", "-server", "Main"}, "ovt"},
      {"without a release file -p takes no value", oldParse, {"-p", "-server", "Main"}, "oot"},
      {"with one -p takes a value", modernParse, {"-p", "-server", "Main"}, "ovt"},
      {"a joined value takes nothing after it", modernParse, {"--class-path=x", "-server", "Main"}, "oot"},
      {"options between -jar and the jar", modernParse, {"-jar", "-verbose", "app.jar", "a"}, "oota"},
      {"for the expansion the argument after -jar is the jar", expansion, {"-jar", "-verbose", "app.jar"}, "ota"},
      {"-m names the module under every rule", modernParse, {"-m", "-verbose", "a"}, "ota"},
      {"-m is an option without a release file", oldParse, {"-m", "-verbose", "a"}, "oot"},
      {"--module= is what to run itself", expansion, {"--module=m/x", "-cp", "a"}, "oaa"},
      {"a value missing at the end", modernParse, {"-ea", "--add-opens"}, "oo"},
      {"an empty argument is the class", oldParse, {"", "-ea"}, "ta"},
      {"--class-data-cache takes no value", modernParse, {"--class-data-cache", "Main"}, "ot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Places(c.rules, c.args), c.places);
  }
}

TEST(ArgWalkTest, WhatIsScannedAndWhatARestartEnds) {
  ArgWalk walk = StartArgumentWalk(expansion);
  ScannedArgument scanned = {};
  EXPECT_TRUE(WalkScansNext(&walk));
  EXPECT_EQ(WalkArgument(&walk, "--class-data-cache=clear", &scanned), placeOption);
  EXPECT_EQ(scanned.kind, argumentClassData);
  EXPECT_STREQ(scanned.value, "clear");
  EXPECT_EQ(WalkArgument(&walk, "-cp", &scanned), placeOption);
  EXPECT_EQ(scanned.kind, argumentValue);
  EXPECT_FALSE(WalkScansNext(&walk)) << "the value is not scanned";
  // The options of JDK_JAVA_OPTIONS end with it: the command line's first
  // argument is no value of theirs.
  RestartArgumentWalk(&walk);
  EXPECT_TRUE(WalkScansNext(&walk));
  EXPECT_EQ(WalkArgument(&walk, "-jar", &scanned), placeOption);
  EXPECT_FALSE(WalkScansNext(&walk));
  scanned.kind = argumentOption;
  EXPECT_EQ(WalkArgument(&walk, "-x.jar", &scanned), placeTarget);
  EXPECT_EQ(scanned.kind, argumentOption) << "the jar after -jar is not scanned";
  EXPECT_FALSE(WalkScansNext(&walk));
  RestartArgumentWalk(&walk);
  EXPECT_EQ(WalkArgument(&walk, "-ea", NULL), placeApplication) << "a restart does not undo the end";
}
