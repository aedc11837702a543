// The arguments a Java 9+ command line takes from elsewhere: JDK_JAVA_OPTIONS,
// argument files ("@file"), and the options a jar's own manifest asks for.
// Each applies only on a runtime whose release file says 9 or later.
#ifndef MODERNARGS_H
#define MODERNARGS_H

// The most bytes an argument file may hold (64 MiB): build tools write class
// paths of many megabytes, and a file larger than this is taken for a
// mistake.
enum { maxArgumentFileSize = 64 << 20 };

// Rebuilds the vector (argv[0] first) with JDK_JAVA_OPTIONS's options after
// argv[0] and every argument file among the launcher options expanded in
// its place, up to the class, the jar or the module to run. Ends the launch
// with its box (status 1) on an argument file it cannot read, on an
// unmatched quote in JDK_JAVA_OPTIONS, and on an option the variable may
// not hold. The new vector's texts are copies.
void ExpandModernArguments(int* argc, char*** argv);

// Adds the VM options the manifest of jarFile asks for (Add-Opens,
// Add-Exports and, on Java 22 and later, Enable-Native-Access), in that
// order. A jar that cannot be read adds nothing. Ends the launch with its
// box (status 1) on an Enable-Native-Access other than ALL-UNNAMED.
void AddManifestOptions(const char* jarFile);

#endif
