// The launch sequence: the stages of one launch in their order, and the
// state they hand to one another.
#ifndef LAUNCH_H
#define LAUNCH_H

// The launcher's name as invoked: argv[0] after its last file separator.
// Set after the VM library is loaded; points into argv[0].
extern const char* launcherName;

// The exit status a launch ends with once the VM exists, and the message
// shown after the VM is destroyed (NULL for none).
extern int exitStatus;
extern const char* pendingMessage;

// The full path of the running executable as the host reports it, asked
// once and kept for the whole launch.
const char* LauncherExecutablePath(void);

// Runs one launch. Returns only when neither a jpif file nor an appended
// jar describes an application (6); every other outcome ends the process
// inside it.
int RunLauncher(int argc, char** argv);

#endif
