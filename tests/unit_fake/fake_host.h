// A host that the real one cannot be, for the reporting code alone: message
// boxes are recorded, and the high-resolution counter is whatever the test
// says (absent, or a given frequency and a given sequence of readings).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct FakeBox {
  std::string text, title;
  long stdoutBytesAtShow;  // how much of the standard output had reached its file
};

struct FakeHostState {
  bool counterPresent = true;
  int64_t frequency = 1000000000;
  std::vector<int64_t> readings;  // given out in order; the last one repeats
  int frequencyQueries = 0;
  int timerQueries = 0;
  std::vector<FakeBox> boxes;
};

extern FakeHostState fakeHost;

// A text file of the fake host: its bytes are given out as they are.
struct HostTextFile {
  std::string bytes;
  size_t position = 0;
};
