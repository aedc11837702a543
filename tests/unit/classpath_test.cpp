// Class-path wildcards: the pure expansion over listings the test gives,
// the host's listing of real directories through ClassPathForVm, and the
// runtimes that read wildcards at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "platform/host.h"
#include "unit_helpers.h"
#include "vmstart/classpath.h"

namespace {

// The directories the fake lister knows, each with its entries in the
// order a host might list them; every directory listed is recorded.
std::map<std::string, std::vector<std::string>> fakeDirectories;
// Grows with each call of FakeLister and is not emptied between tests, so a test that looks at it
// has to clear it first.
std::vector<std::string> listed;

void FakeLister(const char* directory, void (*onEntry)(const char* name, void* context), void* context) {
  // Recorded before the lookup, so that asking for an unknown directory shows up too. Such a
  // directory then yields no entries, as an empty one would.
  listed.push_back(directory);
  auto found = fakeDirectories.find(directory);
  if (found == fakeDirectories.end()) return;
  for (const std::string& name : found->second) onEntry(name.c_str(), context);
}

std::string Expanded(const std::string& classPath, char separator = ':', const char* fileSeparators = "/") {
  // NULL means that nothing was expanded. It gets a text of its own, so a returned copy equal to
  // the input would not pass for it.
  char* text = ExpandClassPathWildcards(classPath.c_str(), separator, fileSeparators, FakeLister);
  std::string result = text != nullptr ? text : "<unchanged>";
  // The expanded text belongs to the caller. It is freed only after the copy above, and free
  // accepts the NULL of an unchanged class path.
  free(text);
  return result;
}

}  // namespace

TEST(ClassPathWildcards, AnElementEndingInStarBecomesTheJarsOfItsDirectory) {
  // The keys are the exact strings the lister must be called with: the text before the star
  // including its separator, or "." for a lone star. The entries are out of order on purpose, to
  // show that the result is sorted.
  fakeDirectories = {
      {"lib/", {"b.jar", "a.JAR", "c.zip", "d.Jar", ".hidden.jar", ".jar", "jar", "sub.jar", "x.jar.old"}},
      {".", {"z.jar", "y.jar"}},
      {"/", {"root.jar"}},
      {"lib//", {"b.jar"}},
      {"empty/", {"readme.txt"}},
      {"a:b/", {"j.jar"}},
      {"C:\\lib\\", {"w.jar", "W.JAR"}},
      {"C:/lib/", {"v.jar"}},
  };
  // The last two members default to the POSIX separators, so only the Windows rows spell them out.
  struct Case {
    const char* name;
    std::string classPath;
    std::string expanded;  // <unchanged>: NULL, the class path stays as it is
    char separator = ':';
    const char* fileSeparators = "/";
  } cases[] = {
      {"the jars in byte order: hidden ones, .JAR, directories named so", "lib/*",
       "lib/.hidden.jar:lib/.jar:lib/a.JAR:lib/b.jar:lib/sub.jar"},
      {"* alone: the current directory, names as listed", "*", "y.jar:z.jar"},
      {"the root directory", "/*", "/root.jar"},
      {"the text before * as written", "lib//*", "lib//b.jar"},
      {"other elements keep their places and texts, empty ones too", ".::lib/*:x", ".::lib/.hidden.jar:lib/.jar:lib/"
       "a.JAR:lib/b.jar:lib/sub.jar:x"},
      {"two wildcards", "*:/*", "y.jar:z.jar:/root.jar"},
      {"no jar in the directory: as written", "empty/*", "<unchanged>"},
      {"a missing directory: as written", "missing/*:x", "<unchanged>"},
      {"a missing directory beside one that expands", "missing/*:/*", "missing/*:/root.jar"},
      {"*.jar is no wildcard", "lib/*.jar", "<unchanged>"},
      {"a* is no wildcard", "lib/a*", "<unchanged>"},
      {"a trailing separator is no wildcard", "lib/*/", "<unchanged>"},
      {"** is no wildcard", "lib/**", "<unchanged>"},
      {"the empty class path", "", "<unchanged>"},
      {"a lone separator", ":", "<unchanged>"},
      {"Windows: a backslash before the star", "C:\\lib\\*;C:/lib/*", "C:\\lib\\W.JAR;C:\\lib\\w.jar;C:/lib/v.jar",
       ';', "\\/"},
      {"POSIX: a backslash is part of a name", "C:\\lib\\*", "<unchanged>"},
      {"Windows: ':' belongs to the element", "a:b/*", "a:b/j.jar", ';', "\\/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expanded, Expanded(c.classPath, c.separator, c.fileSeparators));
  }
}

TEST(ClassPathWildcards, OnlyAWildcardsDirectoryIsListed) {
  fakeDirectories = {{"lib/", {"a.jar"}}};
  // Drops what the previous test's expansions recorded.
  listed.clear();
  EXPECT_EQ("a:lib/a.jar:lib/*.jar:b*", Expanded("a:lib/*:lib/*.jar:b*"));
  EXPECT_EQ((std::vector<std::string>{"lib/"}), listed);
}

TEST(ClassPathWildcards, TheHostListsRealDirectoriesOnJava6AndLater) {
  TempDir dir("unit-classpath");
  std::string lib = dir.path() + "/lib";
  mkdir(lib.c_str(), 0755);
  // A directory with a jar's name: the expansion goes by names and is expected to include it.
  mkdir((lib + "/sub.jar").c_str(), 0755);
  mkdir((lib + "/nested").c_str(), 0755);
  // nested/n.jar must not appear in any result, as a wildcard does not reach into subdirectories.
  for (const char* name : {"b.jar", "A.JAR", ".h.jar", "c.zip", "nested/n.jar"}) WriteFile(lib + "/" + name, "");
  // The second element names a missing directory and has to stay as written, even where the first
  // one expands.
  std::string wildcard = lib + "/*:" + dir.path() + "/missing/*";
  struct Case {
    const char* name;
    const char* javaVersion;  // NULL: no release file
    std::string classPath;
  } cases[] = {
      {"Java 17", "17.0.2", lib + "/.h.jar:" + lib + "/A.JAR:" + lib + "/b.jar:" + lib + "/sub.jar:" + dir.path() +
                                "/missing/*"},
      {"Java 6", "1.6.0_45", lib + "/.h.jar:" + lib + "/A.JAR:" + lib + "/b.jar:" + lib + "/sub.jar:" + dir.path() +
                                   "/missing/*"},
      {"Java 5", "1.5.0", wildcard},
      {"no release file", nullptr, wildcard},
  };
  // Both version schemes are covered: 1.6.0_45 counts as Java 6 and expands like 17.0.2, while
  // 1.5.0 and an unknown version get the class path back with its stars.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuntimeRelease release = {(char*)c.javaVersion, nullptr};
    EXPECT_EQ(c.classPath, std::string(ClassPathForVm(wildcard.c_str(), &release)));
  }
}

TEST(ClassPathWildcards, TheHostsListingLeavesOutDotAndDotDotAndListsHiddenEntries) {
  TempDir dir("unit-entries");
  for (const char* name : {"x", ".y"}) WriteFile(dir.path() + "/" + name, "");
  std::vector<std::string> names;
  // The callback is a plain function pointer, so the lambda captures nothing and reaches the
  // vector through the context argument.
  HostForEachDirectoryEntry(
      dir.path().c_str(), [](const char* name, void* context) { ((std::vector<std::string>*)context)->push_back(name); },
      &names);
  // Sorted because the host may list entries in any order; the exact comparison then proves that
  // "." and ".." were left out.
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{".y", "x"}), names);
  // Emptied so that the check below sees only what the second listing adds.
  names.clear();
  HostForEachDirectoryEntry((dir.path() + "/x").c_str(),
                            [](const char* name, void* context) { ((std::vector<std::string>*)context)->push_back(name); },
                            &names);
  EXPECT_TRUE(names.empty()) << "a file is no directory";
}
