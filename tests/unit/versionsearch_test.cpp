// The search for a runtime of a least version (FindRuntimeByVersion) over
// runtime homes of the test's own: JAVA_HOME and a directory of installed
// runtimes. Each search starts from nothing: what one found is not a
// candidate of the next.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "runtime/runtime.h"
#include "services/report.h"
#include "unit_helpers.h"

namespace {

// Sets or removes an environment variable for the life of the object and
// puts the old state back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    const char* old = getenv(name);
    if (old != nullptr) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A runtime home at path whose release file gives version.
void MakeRuntime(const std::string& path, const std::string& version) {
  MakeDir(path);
  MakeDir(path + "/lib");
  WriteFile(path + "/lib/libjava.so", "");
  WriteFile(path + "/release", "JAVA_VERSION=\"" + version + "\"\n");
}

struct Search {
  bool found;
  std::string home;
  std::string messages;
};

Search Find(const char* selector) {
  char* home = NULL;
  TextBuffer messages = {NULL, 0, 0};
  Search search;
  search.found = FindRuntimeByVersion(selector, &home, &messages);
  search.home = home != NULL ? home : "<none>";
  search.messages = messages.text != NULL ? messages.text : "";
  free(home);
  free(messages.text);
  return search;
}

}  // namespace

TEST(VersionSearchTest, EachSearchStartsFromNothing) {
  traceEnabled = false;
  TempDir dir("unit-versionsearch");
  MakeDir(dir / "installed");
  MakeRuntime(dir / "installed/jdk-11", "11.0.2");
  MakeRuntime(dir / "installed/jdk-17", "17.0.1");
  MakeRuntime(dir / "old", "1.8.0");
  MakeRuntime(dir / "home21", "21");
  ScopedEnv runtimes("_JAVA_LAUNCHER_RUNTIMES_DIR", dir / "installed");
  struct Case {
    const char* name;
    std::optional<std::string> javaHome;
    const char* selector;
    bool found;
    std::string home;
    std::string messages;
  } cases[] = {
      {"JAVA_HOME qualifies: it is taken", dir / "home21", "17+", true, dir / "home21", ""},
      {"JAVA_HOME too old: the newest installed", dir / "old", "11+", true, dir / "installed/jdk-17", ""},
      {"none qualifies: each candidate once", dir / "old", "99+", false, "<none>",
       "Java runtime refused: JAVA_HOME -> " + (dir / "old") + ", version 1.8.0: too old\n"
       "Java runtime refused: " + (dir / "installed/jdk-11") + ", version 11.0.2: too old\n"
       "Java runtime refused: " + (dir / "installed/jdk-17") + ", version 17.0.1: too old\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv javaHome("JAVA_HOME", c.javaHome);
    for (int run = 1; run <= 2; run++) {
      SCOPED_TRACE(run == 1 ? "the first search" : "the same search again");
      Search search = Find(c.selector);
      EXPECT_EQ(search.found, c.found);
      EXPECT_EQ(search.home, c.home);
      EXPECT_EQ(search.messages, c.messages);
    }
  }
}
