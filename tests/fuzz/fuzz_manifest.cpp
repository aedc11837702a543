// Fuzz target: the main section of a manifest. The input is the manifest's
// bytes; FindManifestAttribute is asked for Main-Class, for a name the
// input holds, and for some inputs for the text before their first colon,
// and compared with a model that splits the bytes into lines first
// (manifest_model.h).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_common.h"
#include "jar/manifest.h"
#include "manifest_model.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // libFuzzer hands the input over in a block of exactly its size, so a
  // read past its end is caught.
  std::string text((const char*)data, size);
  std::vector<fuzz::LogicalLine> lines = fuzz::MainSectionLines(text);
  // Main-Class, a name the input holds (chosen by its length), and, for
  // one input in four, the text before its first colon, valid name or not.
  std::vector<std::string> names = fuzz::NamesToAsk(lines, size / 4);
  if (size % 4 == 0) {
    std::string head = text.substr(0, text.find(':'));
    names.push_back(head.substr(0, head.find('\0')));
  }
  for (const std::string& name : names) {
    char* value = FindManifestAttribute((const char*)data, size, name.c_str());
    std::string found = value != nullptr ? std::string(value) : fuzz::Absent();
    free(value);
    std::string expected = fuzz::ModelAttribute(lines, name);
    FUZZ_CHECK(found == expected, fuzz::Shown(name) + ": " + fuzz::ShownValue(found) + ", expected " +
                                      fuzz::ShownValue(expected));
  }
  return 0;
}
