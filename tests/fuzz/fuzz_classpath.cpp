// Fuzz target: class-path wildcards over arbitrary class paths and
// directory listings, from memory.
//
// Input: one byte choosing the host's separators (even: ':' and '/', odd:
// ';' and both '\' and '/'), a class path text up to the next NUL byte,
// then entry names separated by NUL bytes (at most 500), which every
// directory lists in the order given. ExpandClassPathWildcards is compared
// with a model: each element ending in "*" right after a file separator
// (or "*" alone) becomes, when its directory holds names ending in ".jar"
// or ".JAR", those names in byte order, each after the element's text
// before the "*"; every other element stays as it is; NULL when nothing
// was expanded. Each directory listed is the text before the "*", or ".".
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "vmstart/classpath.h"

namespace {

enum { maxNames = 500 };

std::vector<std::string> entries;
std::vector<std::string> listedDirectories;

void Lister(const char* directory, void (*onEntry)(const char* name, void* context), void* context) {
  listedDirectories.push_back(directory);
  for (const std::string& name : entries) onEntry(name.c_str(), context);
}

bool IsJarName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string suffix = name.substr(name.size() - 4);
  return suffix == ".jar" || suffix == ".JAR";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool windows = (data[0] & 1) != 0;
  char separator = windows ? ';' : ':';
  const char* fileSeparators = windows ? "\\/" : "/";
  const char* begin = (const char*)data + 1;
  const char* end = (const char*)data + size;
  const char* nul = (const char*)memchr(begin, 0, (size_t)(end - begin));
  std::string classPath(begin, nul != nullptr ? nul : end);
  entries.clear();
  listedDirectories.clear();
  if (nul != nullptr) {
    for (const char* at = nul + 1; at <= end && entries.size() < maxNames;) {
      const char* stop = (const char*)memchr(at, 0, (size_t)(end - at));
      if (stop == nullptr) stop = end;
      entries.push_back(std::string(at, stop));
      at = stop + 1;
    }
  }
  std::vector<std::string> jars;
  for (const std::string& name : entries)
    if (IsJarName(name)) jars.push_back(name);
  std::sort(jars.begin(), jars.end());

  std::string expected;
  std::vector<std::string> expectedDirectories;
  bool expanded = false;
  size_t start = 0;
  for (;;) {
    size_t stop = classPath.find(separator, start);
    std::string element = classPath.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    size_t length = element.size();
    bool wildcard = length > 0 && element[length - 1] == '*' &&
                    (length == 1 || strchr(fileSeparators, element[length - 2]) != nullptr);
    if (wildcard) {
      std::string prefix = element.substr(0, length - 1);
      expectedDirectories.push_back(prefix.empty() ? "." : prefix);
    }
    if (wildcard && !jars.empty()) {
      expanded = true;
      for (size_t i = 0; i < jars.size(); i++) {
        if (i > 0) expected += separator;
        expected += element.substr(0, length - 1) + jars[i];
      }
    } else {
      expected += element;
    }
    if (stop == std::string::npos) break;
    expected += separator;
    start = stop + 1;
  }

  char* result = ExpandClassPathWildcards(classPath.c_str(), separator, fileSeparators, Lister);
  if (expanded) {
    FUZZ_CHECK(result != nullptr && expected == result,
               "class path " + fuzz::Shown(classPath.c_str()) + ": " + fuzz::Shown(result) + ", expected " +
                   fuzz::Shown(expected.c_str()));
  } else {
    FUZZ_CHECK(result == nullptr, "class path " + fuzz::Shown(classPath.c_str()) + " expanded to " +
                                      fuzz::Shown(result) + ", expected no change");
  }
  FUZZ_CHECK(listedDirectories == expectedDirectories, "the directories listed for " + fuzz::Shown(classPath.c_str()));
  free(result);
  return 0;
}
