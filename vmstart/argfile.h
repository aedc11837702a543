// Argument files of the Java 9 command line: "@file" stands for the
// arguments the file holds. This reader turns a file's bytes into those
// arguments; finding and reading the file, and what an argument beginning
// with '@' means on the command line, are the caller's.
#ifndef ARGFILE_H
#define ARGFILE_H

#include <stddef.h>

#include "services/arglist.h"

// Appends the arguments of an argument file's bytes (length bytes, not
// NUL-terminated) to args, as java reads such a file:
//
// - Arguments are separated by white space: blank, \t, \n, \r and \f (not
//   \v, and no byte of 0x80 or more).
// - A double or a single quote begins a quoted part of the argument, up to
//   the next quote of the same kind; the quotes go, the white space and the
//   other kind of quote between them stay. Quotes may begin or end
//   anywhere in an argument: c:\Program" "Files is one argument, and ""
//   alone is an empty argument.
// - Inside quotes a backslash takes the next byte as it is (\\ is one
//   backslash, \" a quote), except that \n, \r, \t and \f stand for line
//   feed, carriage return, tab and form feed. Outside quotes a backslash is
//   an ordinary byte.
// - A quoted part still open at the end of its line (a line feed or a
//   carriage return) ends there, and so does its argument; one still open
//   at the end of the bytes is closed there.
// - Inside quotes, a backslash last on its line joins the next line to the
//   quoted part: the line end and all white space after it (blank lines
//   included) are dropped. A backslash last in the bytes escapes nothing
//   and goes.
// - Outside quotes, '#' begins a comment up to the end of its line; the
//   argument it interrupts ends before it. Inside quotes '#' is a byte.
// - An argument beginning with '@' is an argument like any other: files
//   are not read from within files.
//
// Returns false, and leaves args as it was, when the bytes hold a NUL byte.
// A byte order mark is no white space: it belongs to the first argument.
bool ParseArgumentFile(const char* bytes, size_t length, ArgList* args);

#endif
