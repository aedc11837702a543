// Both streams in one file (>log 2>&1): every line the launcher writes
// stands where it happened. Each case runs twice, with the streams apart and
// with both appended to one file; the file holds the standard output with
// the standard error's text inserted where it was written.
#include <gtest/gtest.h>

#include <stdexcept>

#include "posix_rig.h"

namespace {

// out with err inserted after the first line that begins with after ("" for
// before everything, "$" for after everything); throws when out has no such
// line.
std::string Interleaved(const std::string& out, const std::string& err, const std::string& after) {
    if (after.empty()) return err + out;
    if (after == "$") return out + err;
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

struct OrderCase {
    std::string label;
    std::string jvmCfg;             // the runtime's own table when empty
    std::vector<std::string> rows;  // after row 1, which names the runtime
    std::vector<std::string> args;
    bool trace;
    std::string err;    // the whole standard error, <H> the runtime home, <D> the launcher's directory
    std::string after;  // where it goes (see Interleaved)
};

std::string Fill(const std::string& text, const std::string& home, const std::string& dir) {
    return FillMarks(text, {{"<H>", home}, {"<D>", dir}});
}

TEST(PosixOrder, BothStreamsInOneFileFollowTheOrderOfEvents) {
    std::vector<std::string> rows100;
    for (int i = 1; i <= 100; i++) rows100.push_back("-Drow" + std::to_string(i) + "=x");
    const std::vector<OrderCase> cases = {
        {"the version line after the trace", "", {}, {"-fullversion"}, true,
         "tool full version \"" + ReleaseValue(JdkHome(), "JAVA_RUNTIME_VERSION") + "\"\n", "$"},
        {"a jvm.cfg warning before the usage text", "-server KNOWN\nclient KNOWN\n", {}, {"-help"}, false,
         "Warning: no leading - on line 2 of `<H>/lib/jvm.cfg'\n", ""},
        {"a jpif file of 101 rows: the warning after row 100's trace line", "", rows100, {"-help"}, true,
         "Warning: can't read more than 100 entries from\n`<D>/tool.jpif'\n", "java.cfg[99] = "},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.label);
        AppDir app = NewAppDir("order");
        std::string home =
            c.jvmCfg.empty() ? JdkHome() : MakeRuntimeHome(app.dir + "/rt", c.jvmCfg, {"server"});
        std::vector<std::string> rows = {home};
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        WriteJpif(app.appDir + "/tool.jpif", rows);

        LaunchSpec spec{app.tool, c.args, {}, app.appDir, "", c.trace};
        ProcessResult apart = Launch(spec);
        EXPECT_EQ(0, apart.status);
        EXPECT_EQ(Fill(c.err, home, app.appDir), apart.err);
        ASSERT_FALSE(apart.out.empty());

        spec.outputFile = app.dir + "/both.log";
        ProcessResult together = Launch(spec);
        EXPECT_EQ(0, together.status);
        EXPECT_EQ(MaskTimings(Interleaved(apart.out, apart.err, c.after)),
                  MaskTimings(ReadFile(spec.outputFile)));
    }
}

}  // namespace
