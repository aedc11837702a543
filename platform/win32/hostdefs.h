// Constants of the Win32 host: separators and the layout of a Java runtime.
// The POSIX host has a file of the same name with the same macros, in the
// same order; the build puts the right one on the include path.
#ifndef HOSTDEFS_H
#define HOSTDEFS_H

// Calling convention of the JNI entry points and tables.
#define JNICALL __stdcall

// Separates directories in a path.
#define HOST_FILE_SEPARATOR '\\'
#define HOST_FILE_SEPARATOR_TEXT "\\"
// Separates the entries of a class path.
#define HOST_PATH_SEPARATOR ';'
#define HOST_PATH_SEPARATOR_TEXT ";"

// A runtime home is recognised by this file (only its existence counts).
#define HOST_PROBE_FILE "bin\\java.dll"
// The probe file's own name, for the message when no runtime was found.
#define HOST_PROBE_NAME "java.dll"
// The runtime's VM configuration file, relative to its home.
#define HOST_VM_CONFIG_FILE "lib\\i386\\jvm.cfg"
// Directory under the runtime home that holds one directory per VM type.
#define HOST_VM_LIBRARY_DIR "bin"
// File name of the VM library inside a VM type's directory.
#define HOST_VM_LIBRARY_NAME "jvm.dll"

#endif
