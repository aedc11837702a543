// launcher.exe under Wine with both streams in one file (>log 2>&1): every
// line the launcher writes stands where it happened, though the C library
// would buffer both streams of a file. Each case runs twice, with the
// streams apart and with both in one file; the file holds the standard
// output with the standard error's text inserted where it was written.
#include <gtest/gtest.h>

#include <stdexcept>

#include "wine_launch.h"

namespace {

// out with err inserted after the first line that begins with after ("" for
// before everything); throws when out has no such line.
std::string Interleaved(const std::string& out, const std::string& err, const std::string& after) {
    if (after.empty()) return err + out;
    size_t at = 0;
    if (out.compare(0, after.size(), after) != 0) {
        at = out.find("\n" + after);
        if (at != std::string::npos) at++;
    }
    if (at == std::string::npos) throw std::runtime_error("no line \"" + after + "\" in the output");
    size_t end = out.find('\n', at);
    if (end == std::string::npos) throw std::runtime_error("line \"" + after + "\" does not end");
    return out.substr(0, end + 1) + err + out.substr(end + 1);
}

// Both streams of the launch appended to one file, with no relay trace.
std::string BothInOneFile(const std::string& tool, const std::vector<std::string>& args,
                          const std::string& cwd, bool trace, const std::string& file) {
    ProcessSpec spec;
    spec.argv = {WineLoaderFor(tool), tool};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    spec.searchPath = true;
    spec.cwd = cwd;
    spec.setEnv = {{"WINEARCH", WineRigArch()},
                   {"WINEPREFIX", WinePrefix()},
                   {"WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d"},
                   {"WINEDEBUG", "-all"}};
    if (trace) spec.setEnv.push_back({"_JAVA_LAUNCHER_DEBUG", ""});
    spec.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "CLASSPATH", "JDK_ALTERNATE_VM", "STUBJVM_LOG",
                     "STUBJVM_CREATE_RESULT", "STUBJVM_CLASSES", "STUBJVM_JARS", "STUBJVM_FAIL"};
    if (!trace) spec.unsetEnv.push_back("_JAVA_LAUNCHER_DEBUG");
    spec.outputFile = file;
    ProcessResult result = RunProcess(spec);
    EXPECT_EQ(0, result.status);
    return ReadFile(file);
}

struct OrderCase {
    std::string label;
    std::string jvmCfg;
    std::vector<std::string> rows;  // after row 1, which names the runtime
    std::vector<std::string> args;
    bool trace;
    std::string err;    // the whole standard error, <H> the runtime's jvm.cfg, <D> the launcher's directory
    std::string after;  // where it goes (see Interleaved)
};

std::string Fill(const std::string& text, const std::string& cfg, const std::string& dir) {
    return FillMarks(text, {{"<H>", cfg}, {"<D>", dir}});
}

TEST(WineOrder, BothStreamsInOneFileFollowTheOrderOfEvents) {
    std::vector<std::string> rows100;
    for (int i = 1; i <= 100; i++) rows100.push_back("-Drow" + std::to_string(i) + "=x");
    const std::vector<OrderCase> cases = {
        {"a jvm.cfg warning before the usage text", "-client KNOWN\r\nserver KNOWN\r\n", {}, {"-help"}, false,
         "Warning: no leading - on line 2 of `<H>'\n", ""},
        {"a jpif file of 101 rows: the warning after row 100's trace line", "-client KNOWN\r\n", rows100,
         {"-help"}, true, "Warning: can't read more than 100 entries from\n`<D>\\tool.jpif'\n", "java.cfg[99] = "},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("order");
        std::string home = MakeWinRuntimeHome(dir + "/rt", c.jvmCfg, {"client"});
        std::string tool = InstallWinLauncher(dir + "/app/bin");
        std::vector<std::string> rows = {WinePath(home)};
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        WriteWinJpif(dir + "/app/bin/tool.jpif", rows);

        WineResult apart = WinLaunch({tool, c.args, {}, dir + "/app/bin", c.trace});
        EXPECT_EQ(0, apart.status);
        EXPECT_EQ(Crlf(Fill(c.err, WinVmConfigPath(WinePath(home)), WinePath(dir + "/app/bin"))), apart.err);
        ASSERT_FALSE(apart.out.empty());
        std::string both = BothInOneFile(tool, c.args, dir + "/app/bin", c.trace, dir + "/both.log");
        EXPECT_EQ(MaskTimes(Interleaved(apart.out, apart.err, c.after)), MaskTimes(both));
    }
}

}  // namespace
