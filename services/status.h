// The exit statuses of a launch, by name. Every stage that ends a launch
// names its status here.
#ifndef STATUS_H
#define STATUS_H

enum ExitStatus {
    exitSuccess = 0,        // main returned normally, or a help or version option answered
    exitFailure = 1,        // the VM or the application failed, or the command line or a file is wrong
    exitNoRuntime = 2,      // no Java runtime found
    exitNoVmLibrary = 4,    // no VM library at the path of the VM type chosen
    exitNoApplication = 6,  // no application described, a path outside the code page, or the VM library did not load
};

#endif
