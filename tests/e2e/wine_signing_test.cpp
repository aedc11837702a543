// A launcher signed with osslsigncode keeps its mode: a code signature
// appended by a signing tool is not a jar. Signed plain, it reads its jpif
// file or ends silently with status 6; signed with a jar appended, it runs
// the jar; a damaged signature counts as an appended jar, as any other
// size does.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>

#include "wine_launch.h"

namespace {

struct SignCase {
    std::string label;
    bool jpif;             // a jpif file beside the executable
    std::string appended;  // bytes appended before signing
    std::function<void(std::string&)> damage;  // applied to the signed file's bytes
    bool verifies;         // osslsigncode verify accepts the file
    StartMode mode;
};

TEST(WineSigning, SignedLaunchersKeepTheirModes) {
    const std::string jar = "PK\x03\x04 an appended jar";
    const std::vector<SignCase> cases = {
        {"signed plain, with a jpif file: jpif mode", true, "", nullptr, true, StartMode::Jpif},
        {"signed plain, without a jpif file: silent status 6", false, "", nullptr, true, StartMode::None},
        {"signed with a jar appended: embedded-jar mode", false, jar, nullptr, true, StartMode::Jar},
        {"signed plain, then a byte appended: embedded-jar mode", false, "",
         [](std::string& bytes) { bytes += "x"; }, false, StartMode::Jar},
        {"signed plain, the table's size damaged: embedded-jar mode", false, "",
         [](std::string& bytes) {
             size_t at = SecuritySizeField(bytes);
             Put32(bytes, at, Get32(bytes, at) - 8);
         },
         false, StartMode::Jar},
        {"signed plain, the table's first record too long: embedded-jar mode", false, "",
         [](std::string& bytes) {
             size_t at = SecuritySizeField(bytes);
             size_t table = Get32(bytes, at - 4);
             Put32(bytes, table, Get32(bytes, at) + 8);
         },
         false, StartMode::Jar},
    };
    for (const SignCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("signed");
        std::string home = MakeWinRuntimeHome(dir + "/rt", "-client KNOWN\r\n", {"client"});
        std::string plain = dir + "/unsigned.exe";
        WriteFile(plain, ReadFile(BuiltWinLauncher()) + c.appended);
        std::string tool = dir + "/tool.exe";
        SignExecutable(plain, tool);
        ASSERT_GT(ReadFile(tool).size(), ReadFile(plain).size());
        if (c.damage) {
            std::string bytes = ReadFile(tool);
            c.damage(bytes);
            WriteFile(tool, bytes);
        }
        EXPECT_EQ(c.verifies, VerifySignature(tool).status == 0);
        if (c.jpif) WriteWinJpif(dir + "/tool.jpif", {WinePath(home), "app.Main", "r"});
        ClearRegisteredRuntime();
        RegisterRuntime("1.4", WinePath(home));
        ExpectStartMode(tool, dir, dir + "/stub.log", c.mode);
    }
    ClearRegisteredRuntime();
}

// The runtime opens the jar inside a signed executable: the machine's JDK
// reads its Main-Class with java.util.jar.JarFile.
TEST(WineSigning, TheJdkReadsTheJarOfASignedExecutable) {
    std::string dir = NewWinTestDir("signedjar");
    std::string plain = dir + "/unsigned.exe";
    WriteFile(plain, ReadFile(BuiltWinLauncher()) + ReadFile(std::string(JAVA_FIXTURES) + "/app.jar"));
    std::string tool = dir + "/app.exe";
    SignExecutable(plain, tool);
    EXPECT_EQ(0, VerifySignature(tool).status);
    ProcessSpec java;
    java.argv = {std::string(TEST_JDK_HOME) + "/bin/java", "-cp", std::string(JAVA_FIXTURES) + "/tools",
                 "ReadMainClass", tool};
    ProcessResult result = RunProcess(java);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("app.Main\n", result.out);
}

}  // namespace
