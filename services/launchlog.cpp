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

// The fact with its control characters written out (\n, \r, \xNN), so
// that no text of a launch (an argument holding a line feed) can begin a
// line of its own: one fact is always one line. A backslash and bytes of
// 0x80 and above stay as they are.
static char* EscapedFact(const char* fact) {
    TextBuffer escaped = {NULL, 0, 0};
    for (const unsigned char* c = (const unsigned char*)fact; *c != '\0'; c++) {
        if (*c == '\n') {
            AppendText(&escaped, "\\n", 2);
        } else if (*c == '\r') {
            AppendText(&escaped, "\\r", 2);
        } else if (*c < 0x20 || *c == 0x7f) {
            char code[5];
            sprintf(code, "\\x%02x", *c);
            AppendText(&escaped, code, 4);
        } else {
            AppendChar(&escaped, (char)*c);
        }
    }
    if (escaped.text == NULL) AppendText(&escaped, "", 0);
    return escaped.text;
}

void LogLine(const char* format, ...) {
    if (launchLog == NULL) return;
    va_list arguments;
    va_start(arguments, format);
    char* fact = FormatTextList(format, arguments);
    va_end(arguments);
    char* escaped = EscapedFact(fact);
    // The whole line in one block, written at once.
    char* line = FormatText("%lu %lums %s\n", logProcess, (unsigned long)(HostMillisecondClock() - logStart), escaped);
    HostWriteLogFile(launchLog, line, strlen(line));
    free(fact);
    free(escaped);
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
    const char* equals = strchr(text, '=');
    if (equals == NULL) return text;
    // A property, typed for the VM or passed through -J: its value when its
    // name marks a secret.
    const char* name = TextBegins(text, "-D") ? text + 2 : TextBegins(text, "-J-D") ? text + 4 : NULL;
    if (name != NULL && NamesSecret(name, (size_t)(equals - name)))
        return FormatText("%.*s=***", (int)(equals - text), text);
    // An agent's options: everything after the first '=' when it holds a
    // word that marks a secret.
    bool agent = TextBegins(text, "-javaagent:") || TextBegins(text, "-agentlib:") || TextBegins(text, "-agentpath:");
    if (agent && NamesSecret(equals + 1, strlen(equals + 1)))
        return FormatText("%.*s=***", (int)(equals - text), text);
    return text;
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

void EndLaunchWithMessageThen(int status, const char* message, void (*then)(const void* context),
                              const void* context) {
    LogOutcome(status, message);
    ShowError(message);
    if (then != NULL) then(context);
    exit(status);
}

void EndLaunchWithMessage(int status, const char* message) {
    EndLaunchWithMessageThen(status, message, NULL, NULL);
}
