// Fuzz target: the release file's values. The input is the file's bytes;
// FindReleaseValue is asked for the names a launch asks for (and a name the
// input itself chooses, its first line) and compared with a model that
// splits the bytes into lines.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "runtime/release.h"

namespace {

// The value the core should find: NULL as "<none>".
std::string ModelValue(const std::string& text, const std::string& name) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    std::string head = name + "=\"";
    if (line.size() > head.size() - 1 && line.compare(0, head.size(), head) == 0) {
      size_t close = line.find('"', head.size());
      if (close == std::string::npos) return "<none>";
      std::string value = line.substr(head.size(), close - head.size());
      if (value.find('\0') != std::string::npos) return "<none>";
      return value;
    }
    start = end + 1;
  }
  return "<none>";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char* bytes = (char*)fuzz::ExactCopy(data, size);
  std::string text((const char*)data, size);
  std::string chosen = text.substr(0, std::min(text.find('\n'), text.find('=')));
  chosen = chosen.substr(0, chosen.find('\0'));
  std::vector<std::string> names = {"JAVA_VERSION", "JAVA_RUNTIME_VERSION", "OS_ARCH"};
  if (!chosen.empty()) names.push_back(chosen);
  for (const std::string& name : names) {
    char* value = FindReleaseValue(bytes, size, name.c_str());
    // strlen runs to the terminator; AddressSanitizer stops it at the end
    // of the value's block when there is none.
    std::string found = value != nullptr ? std::string(value, strlen(value)) : "<none>";
    std::string expected = ModelValue(text, name);
    FUZZ_CHECK(found == expected, name + ": " + fuzz::Shown(found.c_str()) + ", expected " +
                                      fuzz::Shown(expected.c_str()));
    free(value);
  }
  free(bytes);
  return 0;
}
