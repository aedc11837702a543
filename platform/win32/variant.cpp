// Which of the two Windows programs this executable is, compiled for each
// executable on its own; the build defines LAUNCHER_CONSOLE_VARIANT for the
// console variant.
#include "platform/win32/variant.h"

#ifdef LAUNCHER_CONSOLE_VARIANT
const bool hostMessagesToStandardError = true;
#else
const bool hostMessagesToStandardError = false;
#endif
