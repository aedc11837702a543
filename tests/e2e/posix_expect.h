// Expected texts of whole launches of the Linux launcher: the trace lines,
// the VM option dump, the usage text and what app.Main prints, plus a
// runtime home of the tests' own beside a launcher copy.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "posix_rig.h"
#include "../support/expected_texts.h"

namespace expect {

// The compiled fixture classes (app.Main and the failing ones).
inline std::string Classes() {
    return JavaFixture("classes");
}

inline std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A launcher copy "tool" in a fresh directory, a runtime home of its own
// (dir/jre, a plain "-server KNOWN" table, so no jvm.cfg warning) and the
// jpif rows: the home, then the further rows.
struct Layout {
    std::string dir, home, tool;
    std::vector<std::string> rows;
};

inline Layout MakeLayout(const std::string& tag, const std::vector<std::string>& furtherRows = {},
                         const std::string& jvmCfg = "-server KNOWN\n",
                         const std::vector<std::string>& vmTypes = {"server"},
                         const char* xusage = nullptr) {
    Layout layout;
    layout.dir = NewTestDir(tag);
    layout.home = MakeRuntimeHome(layout.dir + "/jre", jvmCfg, vmTypes, xusage);
    layout.tool = InstallLauncher(layout.dir);
    layout.rows.push_back(layout.home);
    for (const std::string& row : furtherRows) layout.rows.push_back(row);
    WriteJpif(layout.dir + "/tool.jpif", layout.rows);
    return layout;
}

// Timing figures vary: every "<number> micro seconds to" becomes
// "N micro seconds to". Lines of the VM's own unified log ("[0.004s][info]
// [gc] ...") become "[log gc]", one line for a run of them with the same tags.
inline std::string Normalized(const std::string& text) {
    static const std::regex timing("^-?[0-9]+ micro seconds to ");
    static const std::regex vmLog("^\\[[0-9.]+s\\]\\[[a-z]+\\]\\[([a-z,]+) *\\].*$");
    std::string result, lastLog;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        bool hasEnd = end != std::string::npos;
        std::string line = text.substr(start, hasEnd ? end - start : std::string::npos);
        start = hasEnd ? end + 1 : text.size();
        std::smatch match;
        if (std::regex_search(line, match, vmLog)) {
            std::string log = "[log " + match[1].str() + "]";
            if (log != lastLog) result += log + "\n";
            lastLog = log;
            continue;
        }
        lastLog.clear();
        result += std::regex_replace(line, timing, "N micro seconds to ") + (hasEnd ? "\n" : "");
    }
    return result;
}

inline const std::string& Banner() {
    static const std::string banner = "----_JAVA_LAUNCHER_DEBUG----\n";
    return banner;
}

// Trace output from the banner through the library load, for a layout whose
// jvm.cfg names vmNames and whose selected library is lib/<vmType>/libjvm.so.
inline std::string TraceThroughLoad(const Layout& layout,
                                    const std::vector<std::string>& vmNames = {"-server"},
                                    const std::string& vmType = "server") {
    std::string text = Banner();
    for (size_t i = 0; i < layout.rows.size(); i++)
        text += "java.cfg[" + std::to_string(i) + "] = ->" + layout.rows[i] + "<-\n";
    text += "N micro seconds to parse java.cfg\n";
    text += "JRE path is " + layout.home + "\n";
    for (size_t i = 0; i < vmNames.size(); i++)
        text += "jvm.cfg[" + std::to_string(i) + "] = ->" + vmNames[i] + "<-\n";
    text += "N micro seconds to parse jvm.cfg\n";
    text += "JVM path is " + layout.home + "/lib/" + vmType + "/libjvm.so\n";
    text += "N micro seconds to LoadJavaVM\n";
    return text;
}

// The dump of the creation arguments; the index stands right-aligned in
// two places.
inline std::string Dump(const std::vector<std::string>& options) {
    std::string text = "JavaVM args:\n    version 0x00010002, ignoreUnrecognized is JNI_FALSE, nOptions is " +
                       std::to_string(options.size()) + "\n";
    for (size_t i = 0; i < options.size(); i++)
        text += std::string("    option[") + (i < 10 ? " " : "") + std::to_string(i) + "] = '" +
                options[i] + "'\n";
    return text;
}

// Trace lines between VM creation and the main class loaded.
inline std::string TraceAfterCreation(const std::string& mainClass,
                                      const std::vector<std::string>& args) {
    std::string text = "N micro seconds to InitializeJVM\n";
    text += "Main-Class is '" + mainClass + "'\n";
    text += "Apps' argc is " + std::to_string(args.size()) + "\n";
    for (size_t i = 0; i < args.size(); i++)
        text += std::string("    argv[") + (i < 10 ? " " : "") + std::to_string(i) + "] = '" + args[i] +
                "'\n";
    text += "N micro seconds to load main class\n";
    text += Banner();
    return text;
}


// The usage text naming launcherName, with the VM lines as given (the "to
// select" and synonym lines) and the default VM's type.
inline std::string UsageText(const std::string& name, const std::string& vmLines,
                             const std::string& defaultVm) {
    return "Usage: " + name + " [-options] class [args...]\n"
           "           (to execute a class)\n"
           "   or  " + name + " [-options] -jar jarfile [args...]\n"
           "           (to execute a jar file)\n"
           "\n"
           "where options include:\n" +
           vmLines + "                  The default VM is " + defaultVm + ".\n\n" +
           UsageOptionsText(':');
}

// The usage text of a layout made with the plain "-server KNOWN" table.
inline std::string ServerUsage(const std::string& name = "tool") {
    return UsageText(name, "    -server\t  to select the \"server\" VM\n", "server");
}

inline std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The last line of a text, with its line feed.
inline std::string LastLine(const std::string& text) {
    std::string body = text;
    if (!body.empty() && body.back() == '\n') body.pop_back();
    size_t start = body.rfind('\n');
    return body.substr(start == std::string::npos ? 0 : start + 1) + "\n";
}

}  // namespace expect
