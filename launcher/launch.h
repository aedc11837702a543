// The launch sequence: the stages of one launch in their order, and what
// each hands to the next.
#ifndef LAUNCH_H
#define LAUNCH_H

// Runs one launch. Returns only when neither a jpif file nor an appended
// jar describes an application (6); every other outcome ends the process
// inside it.
int RunLauncher(int argc, char** argv);

#endif
