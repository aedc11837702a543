// The walk over the launcher options: which argument is an option, which
// is an option's value, which names what to run and from where the
// arguments are the application's. The VM selection, the expansion of
// argument files and JDK_JAVA_OPTIONS, and the option parser each walk
// with their own rules; the option scanner says what an option is.
#ifndef ARGWALK_H
#define ARGWALK_H

#include "vmstart/optionscan.h"

// What a walk takes for the launcher options.
struct WalkRules {
    bool modern;        // the Java 9 forms count, as ScanArgument's modern
    // The argument after -jar is the jar, whatever it is. Else -jar only
    // marks the run as a jar's: the jar is the first argument without a
    // '-', and options may stand between them.
    bool jarNamesNext;
};

// Where an argument stands.
enum ArgPlace {
    placeOption,      // a launcher option: the scan says which
    placeValue,       // the value of the option before it
    placeTarget,      // the class, the jar or the module to run
    placeApplication  // after what to run: the application's
};

// Where a walk stands. Start one with StartArgumentWalk.
struct ArgWalk {
    WalkRules rules;
    bool valueNext;   // the next argument is an option's value
    bool targetNext;  // the next argument is the jar or the module to run
    bool ended;       // what to run was met: what follows is the application's
};

ArgWalk StartArgumentWalk(WalkRules rules);

// Moves the walk past arg and says where arg stood. *scanned (unless
// NULL) gets what the scanner makes of arg when the walk scans it (see
// WalkScansNext) and is left as it was when it does not.
ArgPlace WalkArgument(ArgWalk* walk, const char* arg, ScannedArgument* scanned);

// Whether the next argument is scanned: it stands where an option or the
// class may stand, neither a value nor the jar, the module or the
// application's.
bool WalkScansNext(const ArgWalk* walk);

// Ends what the arguments walked so far wait for (an option's value, the
// jar or the module after -jar or -m): the next argument is scanned again.
void RestartArgumentWalk(ArgWalk* walk);

#endif
