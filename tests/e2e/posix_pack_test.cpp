// The Linux pack command, run from this build (the sanitized one included,
// with its leak check on): every run, made or refused, frees what it
// allocated and ends with its status. The Wine suites check what the
// outputs hold; here it is the command's own memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../support/testicon.h"
#include "posix_rig.h"

TEST(PosixPack, EveryRunFreesWhatItAllocates) {
    std::string base = PACK_TEST_BASE;
    if (base.empty()) GTEST_SKIP() << "no built Windows launcher was given (PACK_TEST_BASE)";
    std::string dir = Real(NewTestDir("pack-leaks"));
    WriteFile(dir + "/app.ico", MakeIconFile(TestIconImages()));
    CopyFile(JavaFixture("app.jar"), dir + "/app.jar", 0644);
    WriteFile(dir + "/app.jpif", "1.4\napp.Main\n");
    WriteFile(dir + "/text.exe", "not an executable\n");
    WriteFile(dir + "/MyApp.exe", "the previous executable");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
    };
    const std::vector<Case> cases = {
        {"everything", {"--icon", dir + "/app.ico", "--jar", dir + "/app.jar", "--product-name", "My App",
                        "--file-version", "1.2.3.4", "--utf8"}, 0},
        {"a jpif file beside it, replacing one", {"--jpif", dir + "/app.jpif"}, 0},
        {"again, the old pair kept while replaced", {"--jpif", dir + "/app.jpif"}, 0},
        {"a base that is a text", {"--base", dir + "/text.exe"}, 1},
        {"a missing icon", {"--icon", dir + "/none.ico"}, 1},
        {"a jar that is no zip", {"--jar", dir + "/text.exe"}, 1},
        {"a bad version", {"--file-version", "1.2"}, 1},
        {"an unknown option", {"--colour", "blue"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessSpec pack;
        pack.argv = {LAUNCHER_PACK_PATH, "--out", dir + "/MyApp.exe"};
        if (c.args.empty() || c.args[0] != "--base") pack.argv.insert(pack.argv.end(), {"--base", base});
        pack.argv.insert(pack.argv.end(), c.args.begin(), c.args.end());
        pack.setEnv = {{"ASAN_OPTIONS", "detect_leaks=1"}};
        ProcessResult result = RunProcess(pack);
        EXPECT_EQ(c.status, result.status) << result.err;
        EXPECT_EQ(std::string::npos, result.err.find("LeakSanitizer")) << result.err;
    }
}
