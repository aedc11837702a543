// Reporting and tracing: the message box for errors that end a launch, the
// allocation that never fails, the trace switch and its timer, and the small
// text helpers every stage shares.
#ifndef REPORT_H
#define REPORT_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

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

// The message ShowErrorWith shows, made with AllocOrExit and never freed.
char* MessageWith(const char* format, const char* argument);

// A block from malloc; never NULL. When memory runs out it reports
// "malloc" through perror and ends the process with status 1.
void* AllocOrExit(size_t size);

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

// ---- Texts ------------------------------------------------------------

// A copy of text made with AllocOrExit.
char* CopyText(const char* text);

// A copy of the first length bytes of text, NUL-terminated.
char* CopyTextPart(const char* text, size_t length);

// A new text made with AllocOrExit from a printf format, as long as needed.
char* FormatText(const char* format, ...);

// The same from a va_list, which it leaves unused (it works on copies).
char* FormatTextList(const char* format, va_list args);

// A text that grows as it is appended to; doubling keeps appends linear.
struct TextBuffer {
    char* text;  // NUL-terminated once anything was appended; may be NULL
    size_t length;
    size_t capacity;
};

void AppendText(TextBuffer* buffer, const char* text, size_t length);
void AppendChar(TextBuffer* buffer, char c);

// A growing array of fixed-size items kept in a TextBuffer: the item at
// index is at buffer->text + index * itemSize. AppendItem adds one, zeroed,
// and returns it; a later append may move every item.
void* AppendItem(TextBuffer* buffer, size_t itemSize);
size_t ItemCount(const TextBuffer* buffer, size_t itemSize);

// Asks a host query that fills a buffer (as HostExecutablePath does) with
// ever larger buffers until the answer fits. Returns the text, or an empty
// text when the host cannot answer.
char* QueryHostText(size_t (*query)(char* buffer, size_t size));

struct HostTextFile;

// Reads one line of a text file into line (the line feed left out,
// NUL-terminated; a NUL byte in the line ends the text as C reads it).
// Returns false at the end of the file when nothing was read.
bool ReadTextLine(HostTextFile* file, TextBuffer* line);

#endif
