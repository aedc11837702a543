// Fuzz target: the jars path over arbitrary executable paths and jar
// listings, from memory.
//
// Input: a path text up to the first NUL byte, then jar names separated by
// NUL bytes, in the order a host's listing would give them (at most 1,000
// names). JarsDirectory takes the directory from the path, and
// JoinJarsPath joins it with the names; both are compared with a model:
// the directory is the text before the last '/', unless that '/' is the
// first character (else the whole path), and the jars path is the
// directory's patch.jar, then each name in the directory, in the order
// given, separated by ':'.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "appdesc/appdesc.h"
#include "fuzz_common.h"
#include "services/arglist.h"

namespace {

enum { maxNames = 1000 };

std::string JarsDirectoryOf(const std::string& path) {
  for (size_t i = path.size(); i-- > 1;) {
    if (path[i] == '/') return path.substr(0, i);
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* begin = (const char*)data;
  const char* end = begin + size;
  const char* nul = (const char*)memchr(begin, 0, size);
  std::string pathText(begin, nul != nullptr ? nul : end);
  std::vector<std::string> names;
  if (nul != nullptr) {
    for (const char* at = nul + 1; at <= end && names.size() < maxNames;) {
      const char* stop = (const char*)memchr(at, 0, (size_t)(end - at));
      if (stop == nullptr) stop = end;
      names.push_back(std::string(at, stop));
      at = stop + 1;
    }
  }

  char* directory = JarsDirectory(pathText.c_str());
  std::string expectedDirectory = JarsDirectoryOf(pathText);
  FUZZ_CHECK(directory != nullptr && expectedDirectory == directory,
             "directory of " + fuzz::Shown(pathText) + ": " + fuzz::Shown(directory) + ", expected " +
                 fuzz::Shown(expectedDirectory));

  ArgList list = {nullptr, 0, 0};
  for (const std::string& name : names) AppendArg(&list, (char*)fuzz::ExactCopy(name.c_str(), name.size() + 1));
  char* jarsPath = JoinJarsPath(directory, &list);
  std::string expected = expectedDirectory + "/patch.jar";
  for (const std::string& name : names) expected += ":" + expectedDirectory + "/" + name;
  FUZZ_CHECK(jarsPath != nullptr && expected == jarsPath,
             "jars path " + fuzz::Shown(jarsPath) + ", expected " + fuzz::Shown(expected));
  free(jarsPath);
  FreeArgList(&list);
  free(directory);
  return 0;
}
