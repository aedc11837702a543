// What the launch log shows of an option: a -D property whose name marks a
// secret with its value masked, everything else as it is.
#include <gtest/gtest.h>

#include <string>

#include "services/launchlog.h"

TEST(LaunchLog, SecretPropertiesAreMaskedByTheirName) {
  struct Case {
    const char* option;
    const char* shown;
  } cases[] = {
      {"-Ddb.password=hunter2", "-Ddb.password=***"},
      {"-DPASSWORD=x", "-DPASSWORD=***"},
      {"-DapiKey=k", "-DapiKey=***"},
      {"-Dkeystore=/x", "-Dkeystore=***"},
      {"-Dmy.Secret.file=s", "-Dmy.Secret.file=***"},
      {"-DTOKEN=", "-DTOKEN=***"},
      {"-Dplain=password", "-Dplain=password"},
      {"-Dk=v", "-Dk=v"},
      {"-Dkey", "-Dkey"},
      {"-Xmx64m", "-Xmx64m"},
      {"--add-opens=java.base/java.lang=ALL-UNNAMED", "--add-opens=java.base/java.lang=ALL-UNNAMED"},
      {"-XX:Flags=token", "-XX:Flags=token"},
      {"-Dpass=x", "-Dpass=x"},
      {"-Dke=y", "-Dke=y"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(MaskedOption(c.option)), c.shown) << c.option;
}
