// The replacement of exit() for targets linked with -Wl,--wrap=exit; see
// fuzz_exit.h.
#include "fuzz_exit.h"

#include <stdio.h>

namespace fuzz {
jmp_buf* exitTarget;
int caughtExitStatus;
}  // namespace fuzz

extern "C" [[noreturn]] void __real_exit(int status);

extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (fuzz::exitTarget != nullptr) {
    jmp_buf* target = fuzz::exitTarget;
    fuzz::exitTarget = nullptr;
    fuzz::caughtExitStatus = status;
    // What the core wrote before exiting is flushed as exit would.
    fflush(nullptr);
    longjmp(*target, 1);
  }
  __real_exit(status);
}
