// The launch sequence: the stages of one launch in their order, and what
// each hands to the next.
#ifndef LAUNCH_H
#define LAUNCH_H

// Runs one launch. Returns the status of the process in two cases only:
// when neither a jpif file nor an appended jar describes an application
// (6), and when the environment started this process as the class-data
// cache's builder or its dump (that work's own status). Every other
// outcome ends the process inside it.
int RunLauncher(int argc, char** argv);

#endif
