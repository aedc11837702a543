// What the launch log shows of an option: a -D or -J-D property whose name
// marks a secret with its value masked, an agent's options masked when they
// hold such a word, everything else as it is.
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
      {"-J-Dmy.key=v", "-J-Dmy.key=***"},
      {"-J-Dplain=key", "-J-Dplain=key"},
      {"-J-Xmx64m", "-J-Xmx64m"},
      {"-javaagent:agent.jar=apiToken=abc,mode=x", "-javaagent:agent.jar=***"},
      {"-javaagent:agent.jar=mode=x", "-javaagent:agent.jar=mode=x"},
      {"-javaagent:/keys/agent.jar", "-javaagent:/keys/agent.jar"},
      {"-javaagent:/keys/agent.jar=PASSWORD", "-javaagent:/keys/agent.jar=***"},
      {"-agentlib:jdwp=transport=dt_socket,server=y", "-agentlib:jdwp=transport=dt_socket,server=y"},
      {"-agentlib:hprof=secret=1", "-agentlib:hprof=***"},
      {"-agentpath:/opt/a.so=Key=1", "-agentpath:/opt/a.so=***"},
      {"-agentpath:/opt/key.so", "-agentpath:/opt/key.so"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(MaskedOption(c.option)), c.shown) << c.option;
}
