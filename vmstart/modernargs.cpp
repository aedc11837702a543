// JDK_JAVA_OPTIONS and argument files: what a Java 9+ runtime's users
// expect the launcher to read besides its command line.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/limits.h"
#include "platform/host.h"
#include "services/launchlog.h"
#include "services/report.h"
#include "services/status.h"
#include "vmstart/argfile.h"
#include "vmstart/argwalk.h"
#include "vmstart/envoptions.h"
#include "vmstart/optionscan.h"
#include "vmstart/vmstart.h"

// Where the expansion stands: argument files read or not, and the walk over
// the launcher options, where the argument after -jar is the jar.
struct ExpansionState {
    bool filesExpanded;  // until --disable-@files
    ArgWalk walk;
};

// The walk of the Java 9 command line.
static const WalkRules expansionRules = {true, true};

// Reads the argument file path into args; false when it cannot be read as
// one (missing, a directory, unreadable, larger than allowed, a NUL byte).
static bool ReadArgumentFile(const char* path, ArgList* args) {
    ByteBuffer bytes = {NULL, 0, 0};
    HostReadResult result = HostReadWholeFile(path, hostBytes, maxArgumentFileSize, hostLimitRefuses, &bytes);
    bool read = result == hostReadWhole && ParseArgumentFile((const char*)bytes.bytes, bytes.length, args);
    FreeByteBuffer(&bytes);
    return read;
}

// Takes --disable-@files where an option may stand, on the command line or
// in a file: the launcher's own, which the VMs do not know.
static bool TakeDisableFiles(ExpansionState* state, const char* arg) {
    if (!WalkScansNext(&state->walk)) return false;
    ScannedArgument scanned = ScanArgument(arg, true);
    if (scanned.kind != argumentAnswer || scanned.answer != answerDisableArgumentFiles) return false;
    state->filesExpanded = false;
    return true;
}

// Appends (a copy of) one argument of the command line or of
// JDK_JAVA_OPTIONS to out, an argument file's arguments in its place.
static void ExpandArgument(ExpansionState* state, const char* arg, ArgList* out) {
    if (state->walk.ended) {
        AppendArg(out, CopyText(arg));
        return;
    }
    if (TakeDisableFiles(state, arg)) return;
    if (state->filesExpanded && arg[0] == '@' && arg[1] != '\0') {
        if (arg[1] == '@') {
            // "@@x" stands for the argument "@x".
            AppendArg(out, CopyText(arg + 1));
            WalkArgument(&state->walk, arg + 1, NULL);
            return;
        }
        ArgList fromFile = {NULL, 0, 0};
        if (!ReadArgumentFile(arg + 1, &fromFile))
            EndLaunchWithMessage(exitFailure, MessageWith("Error: could not open `%s'", arg + 1));
        LogLine("argument file %s: %d arguments", arg + 1, fromFile.count);
        // The file's arguments are taken as they stand: files inside files
        // are not read.
        for (int i = 0; i < fromFile.count; i++) {
            if (TakeDisableFiles(state, fromFile.items[i])) {
                free(fromFile.items[i]);
                continue;
            }
            AppendArg(out, fromFile.items[i]);
            WalkArgument(&state->walk, fromFile.items[i], NULL);
        }
        free(fromFile.items);
        return;
    }
    AppendArg(out, CopyText(arg));
    WalkArgument(&state->walk, arg, NULL);
}

// What JDK_JAVA_OPTIONS may not hold: what to run, and what ends the launch
// before anything runs.
static bool RefusedInEnvironment(const char* arg) {
    ScannedArgument scanned = ScanArgument(arg, true);
    switch (scanned.kind) {
        case argumentTarget:
        case argumentJar:
        case argumentModule:
        case argumentJoinedModule:
            return true;
        case argumentAnswer:
            return AnswerEndsLaunch(scanned.answer);
        default:
            return false;
    }
}

// The options of JDK_JAVA_OPTIONS, argument files expanded, after checking
// that none says what to run or ends the launch early.
static void AddEnvironmentOptions(ExpansionState* state, const char* text, ArgList* out) {
    if (text == NULL || text[0] == '\0') return;
    ArgList split = {NULL, 0, 0};
    if (!SplitJavaOptions(text, &split))
        EndLaunchWithMessage(exitFailure, "Error: JDK_JAVA_OPTIONS holds a quote without its match");
    ArgList options = {NULL, 0, 0};
    for (int i = 0; i < split.count; i++) ExpandArgument(state, split.items[i], &options);
    ArgWalk walk = StartArgumentWalk(expansionRules);
    for (int i = 0; i < options.count; i++) {
        const char* arg = options.items[i];
        if (WalkArgument(&walk, arg, NULL) == placeValue) continue;
        if (arg[0] == '\0')
            EndLaunchWithMessage(exitFailure, "Error: an empty argument is not allowed in JDK_JAVA_OPTIONS");
        if (RefusedInEnvironment(arg))
            EndLaunchWithMessage(exitFailure, MessageWith("Error: %s is not allowed in JDK_JAVA_OPTIONS", arg));
    }
    fprintf(stderr, "NOTE: Picked up JDK_JAVA_OPTIONS: %s\n", text);
    LogLine("JDK_JAVA_OPTIONS: %d options", options.count);
    for (int i = 0; i < options.count; i++) AppendArg(out, options.items[i]);
    free(options.items);
    FreeArgList(&split);
    // The command line's own options come next, as if typed right after.
    RestartArgumentWalk(&state->walk);
}

ArgVector ExpandModernArguments(ArgVector args, const char* javaOptions) {
    ArgList out = {NULL, 0, 0};
    ExpansionState state = {true, StartArgumentWalk(expansionRules)};
    AppendArg(&out, CopyText(args.values[0]));
    AddEnvironmentOptions(&state, javaOptions, &out);
    for (int i = 1; i < args.count; i++) ExpandArgument(&state, args.values[i], &out);
    ArgVector expanded = {out.count, out.items};
    return expanded;
}
