// The class-data cache: each application's class-data archive, kept for
// it in the user's cache directory, so that the VM maps the application's
// classes loaded, verified and linked instead of doing that work at every
// start. A launch that asks for it uses the archive of its key when one is
// there and sound, or trains one: the VM writes the classes it loads to a
// class list, and a builder (this launcher again, in a mode of its own,
// detached) makes the archive from it once the launch has ended. Nothing
// about the cache changes what the application prints or its status.
//
// The files: key.cpp (what a launch is keyed on, and whether it may have
// an archive), store.cpp (the files of a key in the cache's folder),
// job.cpp (what the launch hands its builder, and the builder its dump),
// use.cpp (the launch's side) and builder.cpp (the builder and the dump).
#ifndef CLASSDATA_H
#define CLASSDATA_H

#include "runtime/release.h"
#include "vmstart/vmstart.h"

// What the cache needs of the launch.
struct ClassDataLaunch {
    ClassDataRequest request;
    const char* executablePath;  // the running executable, as the launch found it
    const char* jreHome;
    const char* vmLibraryPath;
    const RuntimeRelease* release;
    const LaunchTarget* target;  // what the VM runs
    const char* application;     // the main class, jar or module as named
    const char* switchValue;     // JPIF_CLASS_DATA_CACHE, NULL when unset
};

// Uses the application's archive when it is in the cache and sound (its
// options appended to list, after every other), or trains one (the class
// list's option appended, the builder started), or neither; the launch log
// says which, and why. list is the complete VM option list of the launch.
void UseClassDataCache(const ClassDataLaunch* launch, VmOptionList* list);

// When this process was started as the cache's builder or as the builder's
// dump (by the environment), does that work and returns true with *status
// the process's status; false for an ordinary launch. A mode the
// environment selects without the job its parent gives ends at once.
bool RunClassDataMode(int* status);

#endif
