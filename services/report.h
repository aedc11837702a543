// Reporting and tracing: the message box for errors that end a launch, the
// trace switch and its timer. Every stage reports through it; the memory
// and text helpers below it (base/) come along.
#ifndef REPORT_H
#define REPORT_H

#include <stddef.h>
#include <stdint.h>

#include "base/memory.h"
#include "base/text.h"

// Set once at the start of a launch when the environment holds
// "_JAVA_LAUNCHER_DEBUG"; only output depends on it.
extern bool traceEnabled;

// The title of every message box of the launcher.
extern const char* const messageBoxTitle;

// Shows message in the launcher's message box; does nothing for NULL.
void ShowError(const char* message);

// Formats argument into format (which holds one "%s" and no other
// conversion) and shows the result as ShowError does.
void ShowErrorWith(const char* format, const char* argument);

// The message ShowErrorWith shows: a new text of FormatText, which the
// launch that shows it never frees.
char* MessageWith(const char* format, const char* argument);

// The high-resolution counter's tick count, or 0 without such a counter.
int64_t ReadTimer(void);

// Ticks converted to microseconds; 0 without a counter.
int64_t TimerToMicros(int64_t ticks);

// Writes a trace timing line: format holds one "%ld", filled with the
// microseconds since start as a signed 32-bit number, so that every host
// prints the same text.
void PrintTimingLine(const char* format, int64_t start);

// Flushes the launcher's standard output and error, so that its own lines
// come before anything the VM or a message box produces.
void FlushOutput(void);

#endif
