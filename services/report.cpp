// Reporting and tracing.
#include "services/report.h"

#include <stdio.h>
#include <stdlib.h>

#include "platform/host.h"

// Shows errors in the host's box after flushing the C streams, and turns host ticks into trace
// timings; the first ReadTimer stores the frequency that TimerToMicros divides by, so it must run
// first.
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
    return FormatText(format, argument);
}

void ShowErrorWith(const char* format, const char* argument) {
    ShowError(MessageWith(format, argument));
}

int64_t ReadTimer(void) {
    if (!frequencyAsked) {
        counterPresent = HostQueryTimerFrequency(&timerFrequency);
        frequencyAsked = true;
    }
    if (!counterPresent) return 0;
    return HostQueryTimer();
}

int64_t TimerToMicros(int64_t ticks) {
    if (!counterPresent || !frequencyAsked || timerFrequency == 0) return 0;
    // Multiplying first keeps the fraction: 15000 ticks at 10000000 a second give 1500, where
    // dividing first would give 0. The product must fit in 64 bits.
    return ticks * 1000000 / timerFrequency;
}

void PrintTimingLine(const char* format, int64_t start) {
    int64_t micros = TimerToMicros(ReadTimer() - start);
    // The value wraps past 2147483647 microseconds, about 35 minutes.
    printf(format, (long)(int32_t)micros);
}
