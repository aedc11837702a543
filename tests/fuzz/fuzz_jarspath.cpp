// Fuzz target: the jars path over arbitrary executable paths and directory
// listings.
//
// Input: a path text up to the first NUL byte, then file names separated
// by NUL bytes. The names are created as empty files in a fresh directory
// (names with '/', empty names, "." and ".." are dropped; at most 64 names
// of at most 200 bytes). BuildJarsPath then runs with
// "<directory>/<path text>" and with the path text alone, relative to the
// directory: the process works in it during that call. Whenever the jars
// directory the core takes is that directory, the jars path is compared
// with the one the listing should give: patch.jar first, then every name
// ending in ".jar" in ascending byte order; otherwise it must at least
// start with the jars directory's patch.jar.
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "appdesc/appdesc.h"
#include "fuzz_common.h"

namespace {

enum { maxNames = 64, maxNameLength = 200 };

std::string root;       // removed at the end
std::string directory;  // root/d: the listing
struct stat directoryStatus;
int startDirectory = -1;  // the working directory libFuzzer runs in

void RemoveRoot() {
  fuzz::RemoveTree(root);
}

// The directory the core takes from an executable path: the text before
// the last '/', unless that '/' is the first character; else the whole path.
std::string JarsDirectoryOf(const std::string& path) {
  for (size_t i = path.size(); i-- > 1;) {
    if (path[i] == '/') return path.substr(0, i);
  }
  return path;
}

bool EndsWithJar(const std::string& name) {
  return name.size() >= 4 && name.compare(name.size() - 4, 4, ".jar") == 0;
}

bool IsListedDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && status.st_dev == directoryStatus.st_dev &&
         status.st_ino == directoryStatus.st_ino;
}

void CheckJarsPath(const std::string& executable, const std::set<std::string>& names) {
  jarsPath = nullptr;
  BuildJarsPath(executable.c_str());
  std::string context = "executable " + fuzz::Shown(executable) + ": ";
  FUZZ_CHECK(jarsPath != nullptr, context + "no jars path");
  std::string got(jarsPath, strlen(jarsPath));
  std::string jarsDirectory = JarsDirectoryOf(executable);
  std::string expected = jarsDirectory + "/patch.jar";
  FUZZ_CHECK(got.compare(0, expected.size(), expected) == 0,
             context + "jars path " + fuzz::Shown(got) + " does not start with " + fuzz::Shown(expected));
  if (IsListedDirectory(jarsDirectory)) {
    // std::string orders as strcmp does: by unsigned bytes.
    for (const std::string& name : names) {
      if (EndsWithJar(name)) expected += ":" + jarsDirectory + "/" + name;
    }
    FUZZ_CHECK(got == expected, context + "jars path " + fuzz::Shown(got) + ", expected " + fuzz::Shown(expected));
  }
  free(jarsPath);
  jarsPath = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  root = fuzz::MakeTempDir("jarspath");
  directory = root + "/d";
  FUZZ_CHECK(mkdir(directory.c_str(), 0755) == 0, "mkdir " + directory);
  FUZZ_CHECK(stat(directory.c_str(), &directoryStatus) == 0, "stat " + directory);
  startDirectory = open(".", O_RDONLY | O_DIRECTORY);
  FUZZ_CHECK(startDirectory >= 0, "cannot open the working directory");
  // A crash while the process works in the listed directory must still
  // save its input where libFuzzer was asked to.
  char* cwd = getcwd(nullptr, 0);
  FUZZ_CHECK(cwd != nullptr, "getcwd");
  fuzz::AddFlagUnlessGiven(argc, argv, std::string("-artifact_prefix=") + cwd + "/");
  free(cwd);
  atexit(RemoveRoot);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* begin = (const char*)data;
  const char* end = begin + size;
  const char* nul = (const char*)memchr(begin, 0, size);
  std::string pathText(begin, nul != nullptr ? nul : end);

  std::set<std::string> names;
  if (nul != nullptr) {
    for (const char* at = nul + 1; at < end && names.size() < maxNames;) {
      const char* stop = (const char*)memchr(at, 0, (size_t)(end - at));
      if (stop == nullptr) stop = end;
      std::string name(at, stop);
      at = stop + 1;
      if (name.empty() || name == "." || name == ".." || name.size() > maxNameLength ||
          name.find('/') != std::string::npos)
        continue;
      names.insert(name);
    }
  }
  for (const std::string& name : names) {
    int fd = open((directory + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    FUZZ_CHECK(fd >= 0, "cannot create " + fuzz::Shown(name));
    close(fd);
  }

  CheckJarsPath(directory + "/" + pathText, names);
  FUZZ_CHECK(chdir(directory.c_str()) == 0, "chdir " + directory);
  CheckJarsPath(pathText, names);
  FUZZ_CHECK(fchdir(startDirectory) == 0, "cannot return to the working directory");

  for (const std::string& name : names) unlink((directory + "/" + name).c_str());
  return 0;
}
