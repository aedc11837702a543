// The fake host: every host function the reporting code calls.
#include "fake_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/host.h"

FakeHostState fakeHost;

void HostShowMessageBox(const char* text, const char* title) {
  struct stat status;
  long bytes = fstat(1, &status) == 0 ? (long)status.st_size : -1;
  fakeHost.boxes.push_back({text, title, bytes});
}

bool HostQueryTimerFrequency(int64_t* ticksPerSecond) {
  fakeHost.frequencyQueries++;
  if (!fakeHost.counterPresent) return false;
  *ticksPerSecond = fakeHost.frequency;
  return true;
}

int64_t HostQueryTimer(void) {
  size_t index = (size_t)fakeHost.timerQueries++;
  if (fakeHost.readings.empty()) return 0;
  if (index >= fakeHost.readings.size()) index = fakeHost.readings.size() - 1;
  return fakeHost.readings[index];
}

int HostReadTextByte(HostTextFile* file) {
  if (file->position >= file->bytes.size()) return -1;
  return (unsigned char)file->bytes[file->position++];
}

// The reporting code keeps its messages to the end on purpose (every caller
// ends the process soon after); the sanitizer build is not to call that a
// leak.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
