// The launch log: when the environment variable JPIF_LAUNCHER_LOG names a
// file by its full path, each launch appends an account of itself to it,
// one fact a line, so that a launch that fails where nobody sees its
// streams (a double-clicked windowed program) still leaves its reasons.
// The log changes nothing else: streams, boxes and statuses are the same
// with it and without it.
#ifndef LAUNCHLOG_H
#define LAUNCHLOG_H

// Opens the log the environment names, if any. A value that is empty or not
// a full path means no log (there is no default place: a predictable path
// in a shared directory could be planted), and so does a file that cannot
// be opened.
void OpenLaunchLog(void);

// Whether the log is open; a stage that has to work to tell a fact asks
// first, so that a launch without the log does none of that work.
bool LaunchLogOpen(void);

// Appends one line: the process id, the milliseconds since the log was
// opened, then the text from a printf format (a line feed is added), its
// control characters written as \n, \r and \xNN so that it stays one
// line. Does nothing when the log is not open.
void LogLine(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// An option as the log shows it: a -D or -J-D property whose name holds
// "password", "secret", "token" or "key" (in any case) with its value
// written as "***", and an agent (-javaagent:, -agentlib:, -agentpath:)
// with everything after its first '=' written as "***" when that holds
// one of those words; any other text as it is. Returns text itself or a
// new text.
const char* MaskedOption(const char* text);

// Logs how the launch ends: its exit status and the message it shows (NULL
// for none), before any box shows it, since a box may wait for the user.
// Only the first call of a launch writes: a launch has one outcome, and
// the check of the executable's path logs the path as it is before it
// ends with the box's text.
void LogOutcome(int status, const char* message);

// Logs the outcome and ends the process with status.
[[noreturn]] void EndLaunch(int status);

// Logs the outcome, shows message in the launcher's box and ends the
// process with status.
[[noreturn]] void EndLaunchWithMessage(int status, const char* message);

// EndLaunchWithMessage with more to show after the box: then(context) runs
// between the box and the end (the usage text after the box of an option
// without its value).
[[noreturn]] void EndLaunchWithMessageThen(int status, const char* message, void (*then)(const void* context),
                                           const void* context);

#endif
