// The walk over the launcher options.
#include "vmstart/argwalk.h"

#include <stddef.h>

ArgWalk StartArgumentWalk(WalkRules rules) {
    ArgWalk walk = {rules, false, false, false};
    return walk;
}

ArgPlace WalkArgument(ArgWalk* walk, const char* arg, ScannedArgument* scanned) {
    if (walk->ended) return placeApplication;
    if (walk->valueNext) {
        walk->valueNext = false;
        return placeValue;
    }
    if (walk->targetNext) {
        walk->targetNext = false;
        walk->ended = true;
        return placeTarget;
    }
    ScannedArgument scan = ScanArgument(arg, walk->rules.modern);
    if (scanned != NULL) *scanned = scan;
    switch (scan.kind) {
        case argumentTarget:
            walk->ended = true;
            return placeTarget;
        case argumentJoinedModule:
            walk->ended = true;
            break;
        case argumentValue:
            walk->valueNext = true;
            break;
        case argumentModule:
            walk->targetNext = true;
            break;
        case argumentJar:
            walk->targetNext = walk->rules.jarNamesNext;
            break;
        default:
            break;
    }
    return placeOption;
}

bool WalkScansNext(const ArgWalk* walk) {
    return !walk->ended && !walk->valueNext && !walk->targetNext;
}

void RestartArgumentWalk(ArgWalk* walk) {
    walk->valueNext = false;
    walk->targetNext = false;
}
