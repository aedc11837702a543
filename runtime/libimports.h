// The libraries a VM library imports, read from its file's import table:
// what the launch log names when the system says a library the VM library
// needs is missing. Pure over a byte source.
#ifndef LIBIMPORTS_H
#define LIBIMPORTS_H

#include "base/bytes.h"
#include "services/arglist.h"

// The most import descriptors that are read; a library importing from
// more is taken for a damaged one.
enum { maxImportedLibraries = 4096 };

// The longest library name that is read, its NUL not counted.
enum { maxImportedNameLength = 255 };

// Appends to names a copy of the name of each library the PE image in
// source imports (its import directory, data directory 1), in the table's
// order, up to the first descriptor without a name or a thunk table.
// Returns false when source holds no whole PE header, or a descriptor or
// a name lies outside every section's data in the file, or a name has no
// end within maxImportedNameLength bytes, or there are more than
// maxImportedLibraries; names then holds the names read before. An image
// without an import directory imports nothing: true, nothing appended.
bool ReadLibraryImports(const ByteSource* source, ArgList* names);

#endif
