// Constants of the POSIX host: separators and the layout of a Java runtime.
// The Win32 host has a file of the same name with the same macros, in the
// same order; the build puts the right one on the include path.
#ifndef HOSTDEFS_H
#define HOSTDEFS_H

// Calling convention of the JNI entry points and tables.
#define JNICALL

// Separates directories in a path.
#define HOST_FILE_SEPARATOR '/'
#define HOST_FILE_SEPARATOR_TEXT "/"
// Separates the entries of a class path.
#define HOST_PATH_SEPARATOR ':'
#define HOST_PATH_SEPARATOR_TEXT ":"

// A runtime home is recognised by this file (only its existence counts).
#define HOST_PROBE_FILE "lib/libjava.so"
// The probe file's own name, for the message when no runtime was found.
#define HOST_PROBE_NAME "libjava.so"
// The runtime's VM configuration file, relative to its home.
#define HOST_VM_CONFIG_FILE "lib/jvm.cfg"
// Directory under the runtime home that holds one directory per VM type.
#define HOST_VM_LIBRARY_DIR "lib"
// File name of the VM library inside a VM type's directory.
#define HOST_VM_LIBRARY_NAME "libjvm.so"

#endif
