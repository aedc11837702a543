// The launch log: one account of the launch appended to the file the user
// named, each line written whole in one write.
#include "services/launchlog.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "services/report.h"
#include "platform/host.h"

static HostLogFile* launchLog;
static uint64_t logStart;
static unsigned long logProcess;

void OpenLaunchLog(void) {
    const char* path = getenv("JPIF_LAUNCHER_LOG");
    if (path == NULL || path[0] == '\0' || !HostIsFullPath(path)) return;
    launchLog = HostOpenLogFile(path);
    if (launchLog == NULL) return;
    logStart = HostMillisecondClock();
    logProcess = HostProcessId();
}

bool LaunchLogOpen(void) {
    return launchLog != NULL;
}

void LogLine(const char* format, ...) {
    if (launchLog == NULL) return;
    va_list arguments;
    va_start(arguments, format);
    char* fact = FormatTextList(format, arguments);
    va_end(arguments);
    // The whole line in one block, written at once.
    char* line = FormatText("%lu %lums %s\n", logProcess, (unsigned long)(HostMillisecondClock() - logStart), fact);
    HostWriteLogFile(launchLog, line, strlen(line));
    free(fact);
    free(line);
}

// Whether the property name (length bytes) holds one of the words that
// mark a secret, in any case.
static bool NamesSecret(const char* name, size_t length) {
    static const char* const words[] = {"password", "secret", "token", "key"};
    for (size_t w = 0; w < sizeof words / sizeof words[0]; w++) {
        size_t wordLength = strlen(words[w]);
        for (size_t at = 0; at + wordLength <= length; at++) {
            size_t i = 0;
            while (i < wordLength && tolower((unsigned char)name[at + i]) == words[w][i]) i++;
            if (i == wordLength) return true;
        }
    }
    return false;
}

const char* MaskedOption(const char* text) {
    if (strncmp(text, "-D", 2) != 0) return text;
    const char* equals = strchr(text, '=');
    if (equals == NULL || !NamesSecret(text + 2, (size_t)(equals - text - 2))) return text;
    return FormatText("%.*s=***", (int)(equals - text), text);
}

static bool outcomeLogged;

void LogOutcome(int status, const char* message) {
    if (outcomeLogged) return;
    outcomeLogged = true;
    if (message != NULL)
        LogLine("outcome: exit status %d: %s", status, message);
    else
        LogLine("outcome: exit status %d", status);
}

void EndLaunch(int status) {
    LogOutcome(status, NULL);
    exit(status);
}

void EndLaunchWithMessage(int status, const char* message) {
    LogOutcome(status, message);
    ShowError(message);
    exit(status);
}
