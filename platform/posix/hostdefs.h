// Constants of the POSIX host: separators, the architecture and the layout
// of a Java runtime. The Win32 host has a file of the same name with the
// same macros, in the same order; the build puts the right one on the
// include path.
#ifndef HOSTDEFS_H
#define HOSTDEFS_H

// Calling convention of the JNI entry points and tables.
#define JNICALL

#if defined(__x86_64__)
// Width of a pointer, in bits.
#define HOST_ARCH_BITS 64
// The architecture as a runtime names it (its os.arch).
#define HOST_ARCH_NAME "amd64"
// The launcher build to suggest for a runtime of the other architecture.
#define HOST_OTHER_ARCH_LAUNCHER "a 32-bit build of the launcher"
#else
#error "the POSIX host knows the architecture x86_64 only"
#endif

// Separates directories in a path.
#define HOST_FILE_SEPARATOR '/'
#define HOST_FILE_SEPARATOR_TEXT "/"
// Every character that separates directories in a path.
#define HOST_FILE_SEPARATORS "/"
// Separates the entries of a class path.
#define HOST_PATH_SEPARATOR ':'

// A runtime home is recognised by this file (only its existence counts).
#define HOST_PROBE_FILE "lib/libjava.so"
// The probe file's own name, for the message when no runtime was found.
#define HOST_PROBE_NAME "libjava.so"
// The runtime's VM configuration file, relative to its home.
#define HOST_VM_CONFIG_FILE "lib/jvm.cfg"
// Read instead when nothing exists at HOST_VM_CONFIG_FILE; empty: the
// runtimes of this host keep it in one place.
#define HOST_VM_CONFIG_FALLBACK_FILE ""
// Directory under the runtime home that holds one directory per VM type.
#define HOST_VM_LIBRARY_DIR "lib"
// File name of the VM library inside a VM type's directory.
#define HOST_VM_LIBRARY_NAME "libjvm.so"

// Whether the host's executables may carry a code signature appended to
// them (an Authenticode certificate table): 0, none on this host.
#define HOST_SIGNED_EXECUTABLES 0

// The length of a path (in bytes) from which on the system refuses it:
// PATH_MAX.
#define HOST_LONG_PATH 4096

// The C runtime libraries the launcher loads from a runtime's library
// directory before its VM library: none, since the runtime's libraries
// find theirs by their own run path. NULL ends the list.
#define HOST_RUNTIME_C_LIBRARIES {NULL}

// Whether the launcher makes its Java strings from the platform's bytes
// with the charset the VM reports as sun.jnu.encoding (on runtimes of Java
// 18 and later): 0, the bytes are decoded as String(byte[]) decodes them,
// UTF-8, which is what a UTF-8 locale holds.
#define HOST_JNU_ENCODED_STRINGS 0

#endif
