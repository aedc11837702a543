// What a launch hands the builder it starts, and the builder the dump it
// runs: the runtime, the VM library and the options of the dump, through
// a pipe from the parent (the host's HostStartBuilder and HostRunSelf),
// never through a file that anyone could have put in place.
#ifndef CLASSDATA_JOB_H
#define CLASSDATA_JOB_H

#include "base/bytes.h"
#include "services/arglist.h"

// The environment variables that select the builder's and the dump's
// modes (no argument does, so that every argument a user types still
// reaches main), and what both run without (NULL ends the list).
extern const char* const classDataBuilderVariable;
extern const char* const classDataDumpVariable;
extern const char* const classDataRemovedVariables[];

struct ClassDataJob {
    char* key;          // the key's 32 hexadecimal digits: its files' names begin with it
    char* launch;       // "<key>.<pid>" of the launch that trained: its class list's and archive's names
    char* application;  // the application's identity (see ApplicationIdentity)
    char* home;         // the runtime home
    char* library;      // the VM library
    char* javaVersion;  // the runtime's JAVA_VERSION
    ArgList options;    // the options that reach the dump, in order
};

// The job's bytes, appended to out.
void WriteClassDataJob(const ClassDataJob* job, ByteBuffer* out);

// Reads the job of length bytes into *job; false when an entry is damaged
// or one the job needs is missing.
bool ReadClassDataJob(const uint8_t* bytes, size_t length, ClassDataJob* job);

#endif
