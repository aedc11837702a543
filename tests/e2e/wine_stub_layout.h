// One launch of launcher.exe under Wine against the stub VM: tool.exe in
// <dir>\app\bin beside tool.jpif, whose first row is the Windows path of a
// runtime home at <dir>\rt (stub jvm.dll as bin\<type>\jvm.dll), the further
// rows and the arguments as the case gives them; the stub logs to
// <dir>\stub.log. The launcher home <dir>\app holds no runtime, so row 1
// decides.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "wine_launch.h"
#include "../support/expected_texts.h"

struct StubLaunch {
    std::vector<std::string> rows;  // jpif rows after the runtime row
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;  // besides STUBJVM_LOG
    std::string jvmCfg = "-client KNOWN\r\n-server KNOWN\r\n";
    std::vector<std::string> vmTypes = {"client", "server"};
    std::string variant = "full";
    bool trace = false;
    std::string exeName = "tool.exe";
    // When not 0: the runtime home lies deeper, so that its Windows path
    // has exactly this many characters.
    size_t runtimePathLength = 0;
};

struct StubOutcome {
    WineResult result;
    std::vector<std::string> log;  // the stub's log lines, without "\n"
    std::string dir, home, tool;   // Unix paths
};

inline bool StubFileExists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

inline std::vector<std::string> StubSplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Lays out the case in a fresh directory. prepare, when given, runs after
// the layout is made and before the launch (to add files).
template <typename Prepare>
StubOutcome RunStubLaunch(const std::string& tag, const StubLaunch& launch, Prepare prepare) {
    StubOutcome outcome;
    outcome.dir = NewWinTestDir(tag);
    std::string sub = "rt";
    if (launch.runtimePathLength != 0) {
        size_t left = launch.runtimePathLength - WinePath(outcome.dir).size() - 1;
        sub.clear();
        while (left > 100) {
            sub += std::string(99, 'r') + "/";
            left -= 100;
        }
        sub += std::string(left, 'r');
    }
    outcome.home = MakeWinRuntimeHome(outcome.dir + "/" + sub, launch.jvmCfg, launch.vmTypes,
                                      launch.variant);
    outcome.tool = InstallWinLauncher(outcome.dir + "/app/bin", launch.exeName);
    std::string stem = launch.exeName.substr(0, launch.exeName.rfind('.'));
    std::vector<std::string> rows = {WinePath(outcome.home)};
    rows.insert(rows.end(), launch.rows.begin(), launch.rows.end());
    WriteWinJpif(outcome.dir + "/app/bin/" + stem + ".jpif", rows);
    prepare(outcome);
    WinLaunchSpec spec;
    spec.program = outcome.tool;
    spec.args = launch.args;
    spec.env = launch.env;
    spec.env.push_back({"STUBJVM_LOG", WinePath(outcome.dir + "/stub.log")});
    spec.cwd = outcome.dir;
    spec.trace = launch.trace;
    outcome.result = WinLaunch(spec);
    std::string logPath = outcome.dir + "/stub.log";
    if (StubFileExists(logPath)) outcome.log = StubSplitLines(ReadFile(logPath));
    return outcome;
}

inline StubOutcome RunStubLaunch(const std::string& tag, const StubLaunch& launch) {
    return RunStubLaunch(tag, launch, [](StubOutcome&) {});
}

// The option strings the stub received, in order (from "option[i]=..." lines).
inline std::vector<std::string> StubOptions(const StubOutcome& outcome) {
    std::vector<std::string> options;
    for (const std::string& line : outcome.log) {
        std::string prefix = "option[" + std::to_string(options.size()) + "]=";
        if (line.compare(0, prefix.size(), prefix) == 0) options.push_back(line.substr(prefix.size()));
    }
    return options;
}

inline bool StubLogHas(const StubOutcome& outcome, const std::string& line) {
    for (const std::string& entry : outcome.log)
        if (entry == line) return true;
    return false;
}

// The log lines after the creation call and its option lines (what the
// launcher asked of the created VM), for exact comparison of a run.
inline std::vector<std::string> StubLogAfterCreate(const StubOutcome& outcome) {
    std::vector<std::string> lines;
    bool created = false;
    for (const std::string& line : outcome.log) {
        if (created) lines.push_back(line);
        if (line.compare(0, 15, "create version=") == 0) created = true;
    }
    std::vector<std::string> rest;
    size_t i = 0;
    while (i < lines.size() && lines[i].compare(0, 7, "option[") == 0) i++;
    rest.assign(lines.begin() + i, lines.end());
    return rest;
}

// The usage text as the launcher writes it for this layout's jvm.cfg
// ("-client KNOWN", "-server KNOWN"), before the CR LF conversion.
inline std::string StubUsageText(const std::string& launcherName) {
    return "Usage: " + launcherName + " [-options] class [args...]\n"
           "           (to execute a class)\n"
           "   or  " + launcherName + " [-options] -jar jarfile [args...]\n"
           "           (to execute a jar file)\n"
           "\n"
           "where options include:\n"
           "    -client\t  to select the \"client\" VM\n"
           "    -server\t  to select the \"server\" VM\n"
           "                  The default VM is client.\n"
           "\n" +
           UsageOptionsText(';');
}

// Whether text equals pattern, where each "<N>" in pattern stands for a
// decimal number with an optional minus sign (the trace's timing figures).
inline bool MatchesWithNumbers(const std::string& pattern, const std::string& text) {
    size_t at = 0, from = 0;
    for (;;) {
        size_t hole = pattern.find("<N>", from);
        std::string piece = pattern.substr(from, hole == std::string::npos ? std::string::npos
                                                                          : hole - from);
        if (text.compare(at, piece.size(), piece) != 0) return false;
        at += piece.size();
        if (hole == std::string::npos) return at == text.size();
        if (at < text.size() && text[at] == '-') at++;
        size_t digits = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') at++;
        if (at == digits) return false;
        from = hole + 3;
    }
}

// The trace lines of a launch up to and including "JVM path is ..." for this
// layout (no jpif rows but the runtime's, default jvm.cfg, client VM).
inline std::string StubTraceUntilLoad(const StubOutcome& outcome,
                                      const std::vector<std::string>& rows = {}) {
    std::string home = WinePath(outcome.home);
    std::string text = "----_JAVA_LAUNCHER_DEBUG----\njava.cfg[0] = ->" + home + "<-\n";
    for (size_t i = 0; i < rows.size(); i++)
        text += "java.cfg[" + std::to_string(i + 1) + "] = ->" + rows[i] + "<-\n";
    text += "<N> micro seconds to parse java.cfg\n"
            "JRE path is " + home + "\n"
            "jvm.cfg[0] = ->-client<-\n"
            "jvm.cfg[1] = ->-server<-\n"
            "<N> micro seconds to parse jvm.cfg\n"
            "JVM path is " + home + "\\bin\\client\\jvm.dll\n";
    return text;
}
