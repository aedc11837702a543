// The launch sequence: the stages of one launch in their order, and the
// state they hand to one another.
#ifndef LAUNCH_H
#define LAUNCH_H

// The exit statuses of a launch.
enum ExitStatus {
    exitSuccess = 0,        // main returned normally, or a help or version option answered
    exitFailure = 1,        // the VM or the application failed, or the command line or a file is wrong
    exitNoRuntime = 2,      // no Java runtime found
    exitNoVmLibrary = 4,    // no VM library at the path of the VM type chosen
    exitNoApplication = 6,  // no application described, or the VM library did not load
};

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
