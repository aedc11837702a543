// Fuzz target: JDK_JAVA_OPTIONS. The input up to its first NUL byte is the
// variable's text; SplitJavaOptions's options are compared with a model
// that looks for each closing quote in the text.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_common.h"
#include "services/report.h"
#include "services/arglist.h"
#include "vmstart/envoptions.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The options the core should give; false for an unmatched quote.
bool ModelOptions(const std::string& text, std::vector<std::string>* options) {
  size_t i = 0;
  for (;;) {
    while (i < text.size() && IsSpace(text[i])) i++;
    if (i == text.size()) return true;
    std::string option;
    while (i < text.size() && !IsSpace(text[i])) {
      if (text[i] == '"' || text[i] == '\'') {
        size_t close = text.find(text[i], i + 1);
        if (close == std::string::npos) return false;
        option += text.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        option += text[i++];
      }
    }
    options->push_back(option);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text((const char*)data, size);
  text = text.substr(0, text.find('\0'));
  // The text in a block of exactly its size and its NUL.
  char* block = (char*)malloc(text.size() + 1);
  memcpy(block, text.c_str(), text.size() + 1);
  ArgList list = {NULL, 0, 0};
  AppendArg(&list, CopyText("first"));
  bool split = SplitJavaOptions(block, &list);
  free(block);
  FUZZ_CHECK(list.count >= 1 && strcmp(list.items[0], "first") == 0, "the option before was lost");
  FUZZ_CHECK(list.items[list.count] == nullptr, "the list does not end in NULL");
  std::vector<std::string> found, expected;
  for (int i = 1; i < list.count; i++) found.push_back(list.items[i]);
  FreeArgList(&list);
  bool modelSplit = ModelOptions(text, &expected);
  FUZZ_CHECK(split == modelSplit, split ? "accepted an unmatched quote" : "refused a text: " + fuzz::Shown(text));
  if (!split) {
    FUZZ_CHECK(found.empty(), "a refused text added options");
    return 0;
  }
  FUZZ_CHECK(found == expected, "split " + fuzz::Shown(found) + "\nexpected " + fuzz::Shown(expected));
  return 0;
}
