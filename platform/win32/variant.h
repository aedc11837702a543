// Which of the two Windows programs this executable is: the windowed
// launcher or the console variant. variant.cpp, compiled for each executable
// on its own, defines it; the host reads it.
#ifndef VARIANT_H
#define VARIANT_H

// True in the console variant: a message the windowed launcher shows in a
// box goes to the standard error stream instead, so that a launch in a
// console, a service or a build job never waits for a click.
extern const bool hostMessagesToStandardError;

#endif
