// Fuzz target: the jpif reader. The input is a jpif file's bytes; the
// harness gives ParseJpifText the text the hosts' text read makes of them,
// from memory, and its rows are compared with the rows a model of the
// format gives.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "appdesc/appdesc.h"
#include "fuzz_common.h"

namespace {

// The rows the core should give: comment lines ('#' first) left out, at
// most maxJpifRows of them.
std::vector<std::string> ExpectedRows(const uint8_t* data, size_t size) {
  std::vector<std::string> rows;
  for (const std::string& line : fuzz::TextLines(data, size)) {
    if (!line.empty() && line[0] == '#') continue;
    if (rows.size() == maxJpifRows) break;
    rows.push_back(line);
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string read = fuzz::AsTextRead(data, size);
  uint8_t* text = fuzz::ExactCopy(read.data(), read.size());
  JpifRows rows;
  memset(&rows, 0, sizeof rows);
  int count = ParseJpifText((const char*)text, read.size(), "/fuzz/app.jpif", &rows);
  free(text);

  std::vector<std::string> expected = ExpectedRows(data, size);
  FUZZ_CHECK(count >= 0 && count <= maxJpifRows, "row count " + std::to_string(count));
  FUZZ_CHECK(count == rows.count, "returned " + std::to_string(count) + ", rows.count " +
                                      std::to_string(rows.count));
  FUZZ_CHECK(count == (int)expected.size(), "row count " + std::to_string(count) + ", expected " +
                                                std::to_string(expected.size()));
  for (int i = 0; i < count; i++) {
    FUZZ_CHECK(rows.rows[i] != nullptr, "row " + std::to_string(i) + " is NULL");
    // strlen walks to the row's terminator; AddressSanitizer stops it at
    // the end of the row's block when the terminator is missing.
    size_t length = strlen(rows.rows[i]);
    FUZZ_CHECK(std::string(rows.rows[i], length) == expected[i],
               "row " + std::to_string(i) + ": " + fuzz::Shown(rows.rows[i]) + ", expected " +
                   fuzz::Shown(expected[i]));
  }

  ReleaseJpifRows(&rows);
  for (int i = 0; i < maxJpifRows; i++) FUZZ_CHECK(rows.rows[i] == nullptr, "row left after release");
  return 0;
}
