// A Linux launcher with privileges its invoker does not have (the kernel's
// secure-execution mode: set-user-id, set-group-id, file capabilities)
// ends at once with its message: no trace, no launch log, nothing of its
// invoker read. The copies are made by the test as root and run as the
// user nobody.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "posix_rig.h"

namespace {

const char kSecureExecution[] =
    "Error: this program does not run in the kernel's secure-execution mode (set-user-id, set-group-id, "
    "file capabilities or a security module's transition)";

const int kNobody = 65534;

struct PrivilegedCase {
    const char* what;
    mode_t mode;              // of the copy, owned by root
    const char* capabilities; // given to the copy by setcap, or NULL
};

bool HaveSetcap() {
    return access("/usr/sbin/setcap", X_OK) == 0 || access("/sbin/setcap", X_OK) == 0;
}

}  // namespace

TEST(PosixSecureExecution, PrivilegedCopiesEndAtOnceReadingNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "making privileged copies and running them as another user needs root";
    if (LAUNCHER_SANITIZED)
        GTEST_SKIP() << "the sanitizers' run-time ignores its options in a privileged process, and its leak "
                        "check then changes the status";
    const std::vector<PrivilegedCase> cases = {
        {"set-user-id root", 04755, nullptr},
        {"set-group-id root", 02755, nullptr},
        {"file capabilities", 0755, "cap_net_bind_service+ep"},
    };
    for (const PrivilegedCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.capabilities != nullptr && !HaveSetcap()) {
            ADD_FAILURE() << "setcap is missing: scripts/setup.sh installs libcap2-bin";
            continue;
        }
        std::string dir = Real(NewTestDir("secure"));
        ASSERT_EQ(0, chmod(dir.c_str(), 0755));
        std::string tool = InstallLauncher(dir);
        // A jpif file that would run the application, were it read.
        WriteJpif(dir + "/tool.jpif", {JdkHome(), "-cp", JavaFixture("app.jar"), "app.Main", "x"});
        ASSERT_EQ(0, chmod((dir + "/tool.jpif").c_str(), 0644));
        ASSERT_EQ(0, chown(tool.c_str(), 0, 0));
        ASSERT_EQ(0, chmod(tool.c_str(), c.mode));
        if (c.capabilities != nullptr) {
            ProcessSpec setcap;
            setcap.argv = {"setcap", c.capabilities, tool};
            setcap.searchPath = true;
            setcap.setEnv = {{"PATH", "/usr/sbin:/sbin:/usr/bin:/bin"}};
            ProcessResult made = RunProcess(setcap);
            ASSERT_EQ(0, made.status) << made.err;
        }
        std::string logs = dir + "/logs";
        MakeDir(logs);
        ASSERT_EQ(0, chmod(logs.c_str(), 0777));
        LaunchSpec spec = {tool, {"-version"}, {{"JPIF_LAUNCHER_LOG", logs + "/launch.log"}}, dir, "", true};
        spec.runAsUser = kNobody;
        spec.runAsGroup = kNobody;
        ProcessResult result = Launch(spec);
        EXPECT_EQ(1, result.status);
        EXPECT_EQ("", result.out) << "no trace banner";
        EXPECT_EQ(Box(kSecureExecution), result.err);
        EXPECT_NE(0, access((logs + "/launch.log").c_str(), F_OK)) << "no launch log";
    }
}

// The same copy run by its own owner has no privileges beyond its
// invoker's: it runs as any launcher does.
TEST(PosixSecureExecution, ACopyRunByItsOwnerRuns) {
    if (geteuid() != 0) GTEST_SKIP() << "making a set-user-id copy needs root";
    std::string dir = Real(NewTestDir("secure-own"));
    std::string tool = InstallLauncher(dir);
    WriteJpif(dir + "/tool.jpif", {JdkHome(), "-cp", JavaFixture("app.jar"), "app.Main", "x"});
    ASSERT_EQ(0, chmod(tool.c_str(), 04755));
    ProcessResult result = Launch({tool, {}, {}, dir});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(AppOutput({"x"}, JavaFixture("app.jar"), "app.Main"), result.out);
    EXPECT_EQ("", result.err);
}
