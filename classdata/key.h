// What a launch's archive is keyed on, whether a launch may have one at
// all, and which of its options reach the dump that makes it.
#ifndef CLASSDATA_KEY_H
#define CLASSDATA_KEY_H

#include "classdata/classdata.h"
#include "platform/cachehost.h"
#include "services/arglist.h"

// The variables the VM reads options of its own from.
extern const char* const vmOptionVariables[];  // NULL ends the list

// Why the launch cannot use the cache at all, or NULL: nothing named to
// run, the switch off, a runtime before 13, an option (typed, or in a
// variable the VM reads itself) that chooses an archive of its own or the
// system class loader, an elevated process.
const char* ClassDataRefusal(const ClassDataLaunch* launch, const VmOptionList* list);

// The application whose archives are counted together: the executable's
// real path and what it runs (the jar's real path, the class, or the
// module), as one text: "<exe> -jar <jar>", "<exe> <class>", "<exe> -m
// <module>". A new text.
char* ApplicationIdentity(const ClassDataLaunch* launch);

// The key of the launch: a hash of the runtime (its real path, its
// version, its VM library's size and time), every VM option in order, what
// is run, the options of the variables the VM reads, and every element of
// the class path, the module path and -Xbootclasspath/a with what
// identifies its file. 32 hexadecimal digits; NULL with *why when the
// launch cannot have an archive.
char* LaunchKey(const ClassDataLaunch* launch, const VmOptionList* list, const char** why);

// The options the dump gets, appended to out (copies): of the variables
// the VM reads, of list, in the VM's order, only those that decide whether
// an archive matches a launch (see ReachesTheDump).
void DumpOptions(const VmOptionList* list, ArgList* out);

// The elements of a path of elements (a class path, a module path)
// separated by the host's path separator, appended to elements; an empty
// element stays (it is the current directory).
void SplitPathElements(const char* path, ArgList* elements);

// Whether option decides whether an archive matches a launch and so goes
// to the dump: the class and module paths and the module options,
// --enable-preview, the garbage collector's choice, the heap's maximum,
// the compressed-pointer and object-layout options, and system properties
// but java.system.class.loader and the command property. Nothing that
// writes a file, loads an agent or logs.
bool ReachesTheDump(const char* option);

// A file's identity as the cache's record keeps it ("index|volume|size|
// modified|changed"), or "missing" for NULL. A new text.
char* IdentityText(const HostFileIdentity* identity);

// Whether text is IdentityText of identity, read without making that
// text (a launch compares thousands).
bool IdentityMatches(const char* text, const HostFileIdentity* identity);

#endif
