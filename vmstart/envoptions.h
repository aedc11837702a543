// The JDK_JAVA_OPTIONS environment variable of Java 9 and later: options
// placed before the command line's own. This reader splits the variable's
// text into those options; reading the variable, and what the options mean
// (an "@file" among them, or one that is not allowed there), are the
// caller's.
#ifndef ENVOPTIONS_H
#define ENVOPTIONS_H

#include "services/arglist.h"

// Appends the options of text (NUL-terminated) to args, as java splits the
// variable:
//
// - Options are separated by white space as the C locale's isspace knows
//   it: blank, \t, \n, \v, \f and \r.
// - A double or a single quote begins a quoted part of the option, up to
//   the next quote of the same kind; the quotes go and everything between
//   them stays as it is (white space, the other kind of quote, backslashes).
//   Quotes may begin or end anywhere in an option: -Da="x y"z is one
//   option, and "" alone is an empty one.
// - Nothing else is special: no escapes, no comments.
//
// Returns false, and leaves args as it was, when a quote has no matching
// one before the end of the text.
bool SplitJavaOptions(const char* text, ArgList* args);

#endif
