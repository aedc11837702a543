// The plain size of this executable, recorded by the build for each
// executable it makes and compiled into that executable alone.
#include "appdesc/appdesc.h"

const uint32_t plainLauncherSize = LAUNCHER_PLAIN_SIZE;
