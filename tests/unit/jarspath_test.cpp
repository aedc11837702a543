// The jars path: BuildJarsPath over real directories, from the
// executable's path to patch.jar and every jar beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "appdesc/appdesc.h"
#include "unit_helpers.h"

// Each executable compiles its own plain size in; the core library leaves it
// out. The unit tests never choose a start mode, so any value serves.
const uint32_t plainLauncherSize = 0;

namespace {

// The jars path for executablePath, run from inside cwd.
std::string JarsPathFor(const std::string& executablePath, const std::string& cwd = "/") {
  // getcwd with NULL and size 0 allocates the buffer itself on Linux, so the saved directory has
  // no length limit here and is freed below. The working directory belongs to the whole process,
  // which is why it is put back before returning: a later test would otherwise start inside a
  // temporary directory.
  char* saved = getcwd(NULL, 0);
  if (chdir(cwd.c_str()) != 0) throw std::runtime_error("chdir " + cwd);
  char* jarsPath = BuildJarsPath(executablePath.c_str());
  // A NULL result turns into the text <NULL>, because a std::string cannot be built from a null
  // pointer; the comparison then fails with a readable value.
  std::string path = jarsPath != NULL ? jarsPath : "<NULL>";
  free(jarsPath);
  if (chdir(saved) != 0) throw std::runtime_error("chdir back");
  free(saved);
  return path;
}

// Makes an empty file, or leaves an existing one as it is. A failure throws, so a broken setup is
// not mistaken for a wrong jars path.
void Touch(const std::string& path) {
  int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  if (fd < 0) throw std::runtime_error("create " + path);
  close(fd);
}

}  // namespace

TEST(BuildJarsPathTest, PatchJarFirstThenTheJarsInByteOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // created in this order in the directory
    std::vector<std::string> dirs;   // subdirectories
    // Bare names in the expected order. patch.jar leads in every row, whether or not the file was
    // created; where it does exist it appears a second time at its sorted place.
    std::vector<std::string> entries;
  } cases[] = {
      {"two jars", {"b.jar", "a.jar", "launcher"}, {}, {"patch.jar", "a.jar", "b.jar"}},
      {"no jar", {"launcher", "notes.txt"}, {}, {"patch.jar"}},
      {"patch.jar is listed twice", {"z.jar", "patch.jar", "a.jar"}, {},
       {"patch.jar", "a.jar", "patch.jar", "z.jar"}},
      {"ascending byte order", {"a.jar", "_x.jar", "B.jar", "aa.jar", "a-.jar"}, {},
       {"patch.jar", "B.jar", "_x.jar", "a-.jar", "a.jar", "aa.jar"}},
      {"only names ending in .jar, case-sensitive", {"x.JAR", "x.jar.bak", "jar", "xjar", ".jar", "y.Jar"}, {},
       {"patch.jar", ".jar"}},
      {"a directory named like a jar is listed", {"c.jar"}, {"lib.jar", "sub"}, {"patch.jar", "c.jar", "lib.jar"}},
      {"names with blanks are unchanged", {"my app.jar", " lead.jar"}, {}, {"patch.jar", " lead.jar", "my app.jar"}},
  };
  // The byte order row turns on single characters: 'B' (0x42) comes before '_' (0x5f) and 'a'
  // (0x61), and "a-.jar" before "a.jar" because '-' is 0x2d and '.' is 0x2e.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each row keeps the files of one row out of the listing of the next.
    TempDir dir("unit-jars");
    for (const std::string& file : c.files) Touch(dir / file);
    for (const std::string& sub : c.dirs) MakeDir(dir / sub);
    std::string expected;
    for (const std::string& entry : c.entries) expected += (expected.empty() ? "" : ":") + dir / entry;
    // Several rows create no launcher file, so the result may depend only on the path's text and
    // the directory's content.
    EXPECT_EQ(JarsPathFor(dir / "launcher"), expected);
  }
}

TEST(BuildJarsPathTest, TheDirectoryIsTheTextBeforeTheLastSeparator) {
  TempDir dir("unit-jars");
  MakeDir(dir / "with blanks");
  Touch(dir / "with blanks/w.jar");
  MakeDir(dir / "myapp");
  Touch(dir / "myapp/m.jar");
  MakeDir(dir / "sub");
  Touch(dir / "sub/s.jar");
  struct Case {
    const char* name;
    std::string executable;
    std::string cwd;
    std::string jarsPath;
  } cases[] = {
      {"a directory with blanks", dir / "with blanks/launcher", "/",
       dir / "with blanks/patch.jar:" + dir / "with blanks/w.jar"},
      {"a directory that does not exist", dir / "nodir/launcher", "/", dir / "nodir/patch.jar"},
      {"no '/' at all: the whole path is the directory", "myapp", dir.path(), "myapp/patch.jar:myapp/m.jar"},
      {"a relative path", "sub/launcher", dir.path(), "sub/patch.jar:sub/s.jar"},
      {"a '/' only at index 0: the whole path", "/no-such-launcher-dir", "/", "/no-such-launcher-dir/patch.jar"},
      {"a '/' at the end", dir / "sub/", "/", dir / "sub/patch.jar:" + dir / "sub/s.jar"},
      {"the last '/' of several counts", dir / "myapp/x/../launcher", "/",
       dir / "myapp/x/../patch.jar:" + dir / "myapp/x/../m.jar"},
  };
  // The last row needs this directory on disk: the system resolves "myapp/x/.." by way of x. The
  // expected text still contains "x/..", since the path is not to be normalized.
  MakeDir(dir / "myapp/x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JarsPathFor(c.executable, c.cwd), c.jarsPath);
  }
}

TEST(BuildJarsPathTest, TwentyThousandJarsAreAllListedQuickly) {
  TempDir dir("unit-jars");
  const int count = 20000;
  std::string expected = dir / "patch.jar";
  for (int i = 0; i < count; i++) {
    char name[32];
    // Five padded digits make the order of creation the byte order too. Without them "j10.jar"
    // would sort before "j2.jar" and the expected text would be wrong.
    snprintf(name, sizeof name, "j%05d.jar", i);
    Touch(dir / name);
    expected += ":" + dir / name;
  }
  // The clock starts once the files exist, so the limit covers building the path and not creating
  // 20,000 files.
  auto start = std::chrono::steady_clock::now();
  std::string path = JarsPathFor(dir / "launcher");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(path.size(), expected.size());
  // Compared as a bool because EXPECT_EQ would print both very long strings on a failure.
  EXPECT_TRUE(path == expected) << "the jars path differs from the 20,000 entries in order";
  EXPECT_LT(seconds, 2.0);
}
