// Constants of the Win32 host: separators, the architecture and the layout
// of a Java runtime. The host serves both Windows architectures, 32-bit
// (i686) and 64-bit (x86_64); the compiler's _WIN64 tells them apart here
// and nowhere else. The POSIX host has a file of the same name with the same
// macros, in the same order; the build puts the right one on the include
// path.
#ifndef HOSTDEFS_H
#define HOSTDEFS_H

// Calling convention of the JNI entry points and tables.
#define JNICALL __stdcall

#ifdef _WIN64
// Width of a pointer, in bits.
#define HOST_ARCH_BITS 64
// The architecture as a runtime names it (its lib directory).
#define HOST_ARCH_NAME "amd64"
// The launcher build to suggest for a runtime of the other architecture.
#define HOST_OTHER_ARCH_LAUNCHER "the 32-bit launcher (win32\\launcher.exe)"
#else
// Width of a pointer, in bits.
#define HOST_ARCH_BITS 32
// The architecture as a runtime names it (its lib directory).
#define HOST_ARCH_NAME "i386"
// The launcher build to suggest for a runtime of the other architecture.
#define HOST_OTHER_ARCH_LAUNCHER "the 64-bit launcher (win64\\launcher.exe)"
#endif

// Separates directories in a path.
#define HOST_FILE_SEPARATOR '\\'
#define HOST_FILE_SEPARATOR_TEXT "\\"
// Every character that separates directories in a path (Windows takes
// both).
#define HOST_FILE_SEPARATORS "\\/"
// Separates the entries of a class path.
#define HOST_PATH_SEPARATOR ';'

// A runtime home is recognised by this file (only its existence counts).
#define HOST_PROBE_FILE "bin\\java.dll"
// The probe file's own name, for the message when no runtime was found.
#define HOST_PROBE_NAME "java.dll"
// The runtime's VM configuration file, relative to its home.
#define HOST_VM_CONFIG_FILE "lib\\" HOST_ARCH_NAME "\\jvm.cfg"
// Read instead when nothing exists at HOST_VM_CONFIG_FILE: where Java 9
// and later keep it.
#define HOST_VM_CONFIG_FALLBACK_FILE "lib\\jvm.cfg"
// Directory under the runtime home that holds one directory per VM type.
#define HOST_VM_LIBRARY_DIR "bin"
// File name of the VM library inside a VM type's directory.
#define HOST_VM_LIBRARY_NAME "jvm.dll"

// Whether the host's executables may carry a code signature appended to
// them (an Authenticode certificate table): 1 on Windows.
#define HOST_SIGNED_EXECUTABLES 1

// The length of a path (in UTF-16 units) from which on a program or the
// loader not made for long paths may refuse it: MAX_PATH.
#define HOST_LONG_PATH 260

// The C runtime libraries a runtime ships in its bin directory (Java 5
// and 6: msvcr71.dll; 7 and 8: msvcr100.dll; 11 and later:
// vcruntime140.dll, on x64 also vcruntime140_1.dll, and msvcp140.dll),
// which its VM library in bin\<type> imports but does not find beside
// itself. The launcher loads those the runtime holds, in this order,
// before the VM library. NULL ends the list.
#define HOST_RUNTIME_C_LIBRARIES \
    {"msvcr71.dll", "msvcr100.dll", "msvcr120.dll", "vcruntime140.dll", "vcruntime140_1.dll", "msvcp140.dll", NULL}

// Whether the launcher makes its Java strings from the platform's bytes
// with the charset the VM reports as sun.jnu.encoding (on runtimes of Java
// 18 and later): 1, the command line and the paths are in the system's
// code page, which String(byte[]) of those runtimes no longer decodes
// (it decodes UTF-8).
#define HOST_JNU_ENCODED_STRINGS 1

#endif
