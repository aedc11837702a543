// Helpers of the tests of the Java 9 command-line readers: the texts of an
// argument list, and running the test JDK's java to see how it reads the
// same input.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "services/arglist.h"

using Args = std::vector<std::string>;

// The texts of the list; fails the test when the list does not end in NULL.
inline Args Texts(const ArgList& args) {
  Args texts;
  for (int i = 0; i < args.count; i++) texts.push_back(args.items[i]);
  if (args.items != nullptr) {
    EXPECT_EQ(args.items[args.count], nullptr) << "the list does not end in NULL";
  }
  return texts;
}

// A text of hex code points ("61 e9 ") in UTF-8.
inline std::string FromCodePoints(const std::string& hex) {
  std::istringstream in(hex);
  std::string out, word;
  while (in >> word) {
    unsigned long c = std::stoul(word, nullptr, 16);
    if (c < 0x80) {
      out += (char)c;
    } else if (c < 0x800) {
      out += (char)(0xC0 | c >> 6);
      out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += (char)(0xE0 | c >> 12);
      out += (char)(0x80 | (c >> 6 & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    } else {
      out += (char)(0xF0 | c >> 18);
      out += (char)(0x80 | (c >> 12 & 0x3F));
      out += (char)(0x80 | (c >> 6 & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A run of the test JDK's java with arguments after the program.
inline ProcessSpec JavaRun(const std::vector<std::string>& arguments) {
  ProcessSpec run;
  run.argv = {std::string(TEST_JDK_HOME) + "/bin/java"};
  run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
  // Arguments decoded as UTF-8, and no options from elsewhere.
  run.setEnv = {{"LC_ALL", "C.UTF-8"}};
  run.unsetEnv = {"JDK_JAVA_OPTIONS", "JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS"};
  return run;
}

