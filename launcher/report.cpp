// Reporting and tracing.
#include "launcher/report.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/host.h"

// Gathers the helpers that the launch stages share: error boxes, checked allocation, trace timing
// and growing texts. Blocks come from AllocOrExit, so callers go on without testing for NULL.
// Formatting measures first and then writes, while TextBuffer appends all pass through
// ReserveText, which may move the bytes. The timer keeps its frequency in file-level state that
// the first ReadTimer fills in, so a reading has to come before any conversion.
bool traceEnabled;
const char* const messageBoxTitle = "Java Virtual Machine Launcher";

// The counter's frequency is asked once per process, on the first reading.
static int64_t timerFrequency;
static bool counterPresent;
static bool frequencyAsked;

void FlushOutput(void) {
    fflush(stdout);
    fflush(stderr);
}

void ShowError(const char* message) {
    if (message == NULL) return;
    FlushOutput();
    HostShowMessageBox(message, messageBoxTitle);
}

char* MessageWith(const char* format, const char* argument) {
    // The two characters of "%s" give way to the argument, which leaves
    // room for the terminating NUL.
    char* message = (char*)AllocOrExit(strlen(format) + strlen(argument));
    sprintf(message, format, argument);
    return message;
}

void ShowErrorWith(const char* format, const char* argument) {
    ShowError(MessageWith(format, argument));
}

void* AllocOrExit(size_t size) {
    // malloc(0) may return NULL, which would look like exhausted memory, so a size of 0 asks for
    // one byte.
    void* block = malloc(size != 0 ? size : 1);
    if (block == NULL) {
        perror("malloc");
        exit(1);
    }
    return block;
}

int64_t ReadTimer(void) {
    if (!frequencyAsked) {
        counterPresent = HostQueryTimerFrequency(&timerFrequency);
        frequencyAsked = true;
    }
    if (!counterPresent) return 0;
    return HostQueryTimer();
}

// Gives 0 until ReadTimer has asked for the frequency. Multiplying first keeps the fraction: 5000
// ticks at 10000000 per second make 500 microseconds, where dividing first would make 0.
int64_t TimerToMicros(int64_t ticks) {
    if (!counterPresent || !frequencyAsked || timerFrequency == 0) return 0;
    return ticks * 1000000 / timerFrequency;
}

void PrintTimingLine(const char* format, int64_t start) {
    int64_t micros = TimerToMicros(ReadTimer() - start);
    printf(format, (long)(int32_t)micros);
}

char* CopyText(const char* text) {
    return CopyTextPart(text, strlen(text));
}

char* CopyTextPart(const char* text, size_t length) {
    char* copy = (char*)AllocOrExit(length + 1);
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char* FormatTextList(const char* format, va_list args) {
    va_list measure;
    // Each vsnprintf pass uses up the list it is given, so measuring and writing each take their
    // own copy.
    va_copy(measure, args);
    int length = vsnprintf(NULL, 0, format, measure);
    va_end(measure);
    if (length < 0) length = 0;
    char* text = (char*)AllocOrExit((size_t)length + 1);
    va_list write;
    va_copy(write, args);
    vsnprintf(text, (size_t)length + 1, format, write);
    va_end(write);
    return text;
}

char* FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = FormatTextList(format, args);
    va_end(args);
    return text;
}

// Makes room for extra bytes plus a terminating NUL, which the callers write. With length 60,
// extra 10 and capacity 64, needed is 71 and the capacity becomes 128. Growing frees the old
// block, so appended text must not point into the same buffer.
static void ReserveText(TextBuffer* buffer, size_t extra) {
    size_t needed = buffer->length + extra + 1;
    if (needed <= buffer->capacity) return;
    size_t capacity = buffer->capacity != 0 ? buffer->capacity : 64;
    while (capacity < needed) capacity *= 2;
    char* text = (char*)AllocOrExit(capacity);
    if (buffer->text != NULL) {
        memcpy(text, buffer->text, buffer->length);
        free(buffer->text);
    }
    buffer->text = text;
    buffer->capacity = capacity;
}

void AppendText(TextBuffer* buffer, const char* text, size_t length) {
    ReserveText(buffer, length);
    memcpy(buffer->text + buffer->length, text, length);
    buffer->length += length;
    buffer->text[buffer->length] = '\0';
}

void AppendChar(TextBuffer* buffer, char c) {
    AppendText(buffer, &c, 1);
}

void* AppendItem(TextBuffer* buffer, size_t itemSize) {
    ReserveText(buffer, itemSize);
    char* item = buffer->text + buffer->length;
    memset(item, 0, itemSize);
    buffer->length += itemSize;
    buffer->text[buffer->length] = '\0';
    return item;
}

size_t ItemCount(const TextBuffer* buffer, size_t itemSize) {
    return buffer->length / itemSize;
}

char* QueryHostText(size_t (*query)(char* buffer, size_t size)) {
    for (size_t size = 260;; size *= 2) {
        char* buffer = (char*)AllocOrExit(size);
        size_t length = query(buffer, size);
        if (length == 0) {
            buffer[0] = '\0';
            return buffer;
        }
        // A length equal to size leaves no room for the NUL, so it too counts as cut short and the
        // next round doubles 260 to 520.
        if (length < size) return buffer;
        free(buffer);
    }
}

bool ReadTextLine(HostTextFile* file, TextBuffer* line) {
    line->length = 0;
    // Emptied before the first read, so that a false return doesn't leave the previous line's text
    // behind.
    if (line->text != NULL) line->text[0] = '\0';
    int c = HostReadTextByte(file);
    if (c < 0) return false;
    while (c >= 0 && c != '\n') {
        AppendChar(line, (char)c);
        c = HostReadTextByte(file);
    }
    // An empty first line appends nothing, so this allocates the text that a true return promises.
    if (line->text == NULL) AppendText(line, "", 0);
    return true;
}
