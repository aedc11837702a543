// Catching the core's calls of exit().
//
// Some inputs end the launch inside the core: a VM marked ERROR, an alias
// that names no entry or leads back into its own chain. The core calls
// exit(1) there, which would end the fuzzer on its first such input and
// leave those paths unexplored. These targets are linked with
// -Wl,--wrap=exit, so every reference to exit in the linked objects (the
// core's, and libFuzzer's own) goes to __wrap_exit instead. While a call
// runs under CallCatchingExit, __wrap_exit records the status and longjmps
// back to it; at any other time it is the real exit, so libFuzzer still
// ends normally. Jumping out of the core is sound here: the core is C-like
// code with no destructors to skip; what it allocated on the way is leaked
// (leak detection is off for the fuzz runs).
#pragma once

#include <setjmp.h>

namespace fuzz {

extern jmp_buf* exitTarget;
extern int caughtExitStatus;

// Runs body(); returns true when it returned, false when it called exit
// (its status then in *status). body must own nothing that needs a
// destructor while it runs core code.
template <class Body>
bool CallCatchingExit(Body body, int* status) {
  jmp_buf target;
  if (setjmp(target) != 0) {
    exitTarget = nullptr;
    *status = caughtExitStatus;
    return false;
  }
  exitTarget = &target;
  body();
  exitTarget = nullptr;
  return true;
}

}  // namespace fuzz
