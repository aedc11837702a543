// What every fuzz target links besides the core: the plain size the build
// compiles into a launcher. No target asks whether a jar is appended to
// the fuzz binary, so the value is never consulted.
#include "appdesc/appdesc.h"

const uint32_t plainLauncherSize = 0;
