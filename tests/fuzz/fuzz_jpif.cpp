// Fuzz target: the jpif reader. The input is the jpif file beside the
// running executable ("<this binary's path>.jpif", the first name the core
// tries, as the file name has no dot); ReadJpifFile reads it and its rows
// are compared with the rows a model of the format gives. Run one process
// per binary: every run writes the same file.
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "appdesc/appdesc.h"
#include "fuzz_common.h"
#include "launcher/launch.h"

namespace {

std::string jpifPath;

void RemoveJpifFile() {
  unlink(jpifPath.c_str());
}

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
  const char* executable = LauncherExecutablePath();
  FUZZ_CHECK(executable[0] == '/', std::string("executable path ") + executable);
  const char* name = strrchr(executable, '/') + 1;
  FUZZ_CHECK(strchr(name, '.') == nullptr,
             std::string("the fuzz binary's name must have no dot: ") + name);
  jpifPath = std::string(executable) + ".jpif";
  // The second name must not answer for a missing first one.
  std::string second = std::string(executable, strlen(executable) - 1) + ".jpif";
  unlink(second.c_str());
  atexit(RemoveJpifFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteBytes(jpifPath, data, size);
  jpifRowCount = 0;
  int count = ReadJpifFile();

  std::vector<std::string> expected = ExpectedRows(data, size);
  FUZZ_CHECK(count >= 0 && count <= maxJpifRows, "row count " + std::to_string(count));
  FUZZ_CHECK(count == jpifRowCount, "returned " + std::to_string(count) + ", jpifRowCount " +
                                        std::to_string(jpifRowCount));
  FUZZ_CHECK(count == (int)expected.size(), "row count " + std::to_string(count) + ", expected " +
                                                std::to_string(expected.size()));
  for (int i = 0; i < count; i++) {
    FUZZ_CHECK(jpifRows[i] != nullptr, "row " + std::to_string(i) + " is NULL");
    // strlen walks to the row's terminator; AddressSanitizer stops it at
    // the end of the row's block when the terminator is missing.
    size_t length = strlen(jpifRows[i]);
    FUZZ_CHECK(std::string(jpifRows[i], length) == expected[i],
               "row " + std::to_string(i) + ": " + fuzz::Shown(jpifRows[i]) + ", expected " +
                   fuzz::Shown(expected[i]));
  }

  ReleaseJpifRows();
  for (int i = 0; i < maxJpifRows; i++) FUZZ_CHECK(jpifRows[i] == nullptr, "row left after release");
  jpifRowCount = 0;
  return 0;
}
