// Where the launcher's messages go: the windowed launcher shows each in a
// box; the console variant writes it to stderr instead, as the Linux
// launcher does, exactly where the box would be shown, and shows no box.
// These cases read Wine's result as it is, not as RunWineLauncher reads it.
#include <gtest/gtest.h>

#include "wine_launch.h"

namespace {

const char kNoJre[] = "Error: could not find Java 2 Runtime Environment.";
const char kNoKey[] =
    "Error opening registry key 'Software\\JavaSoft\\Java Runtime Environment'\n"
    "Error: could not find java.dll\n";

struct MessageCase {
    std::string label;
    std::vector<std::string> rowsAfterRuntime;  // jpif rows after row 1
    bool withRuntime;                           // row 1 names a stub runtime, else "1.4"
    std::vector<std::pair<std::string, std::string>> stubEnv;
    int status;
    std::string err;      // what comes before the message on stderr, as the launcher writes it
    std::string message;  // the box's text
};

TEST(WineConsole, MessagesAreBoxesOrStderrLinesByVariant) {
    const std::vector<MessageCase> cases = {
        {"no runtime", {"app.Main"}, false, {}, 2, Crlf(kNoKey), kNoJre},
        {"a text with a line feed, after the VM is destroyed", {"-jar", "app.jar"}, true,
         {{"STUBJVM_JARS", "app.jar="}, {"STUBJVM_CLASSES", "app/Main"}}, 1, "stubjvm: DestroyJavaVM\n",
         "Failed to load Main-Class manifest attribute from\napp.jar"},
        {"a VM that cannot be created", {"app.Main"}, true, {{"STUBJVM_CREATE_RESULT", "-1"}}, 1, "",
         "Could not create the Java virtual machine."},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("console");
        std::string tool = InstallWinLauncher(dir + "/app/bin");
        std::vector<std::string> rows = {"1.4"};
        if (c.withRuntime) rows[0] = WinePath(MakeWinRuntimeHome(dir + "/rt", "-client KNOWN\r\n", {"client"}));
        rows.insert(rows.end(), c.rowsAfterRuntime.begin(), c.rowsAfterRuntime.end());
        WriteWinJpif(dir + "/app/bin/tool.jpif", rows);
        ClearRegisteredRuntime();

        WineSpec wine;
        wine.program = tool;
        wine.cwd = dir + "/app/bin";
        wine.unsetEnv = {"CLASSPATH", "JDK_ALTERNATE_VM", "_JAVA_LAUNCHER_DEBUG", "STUBJVM_LOG",
                         "STUBJVM_CREATE_RESULT", "STUBJVM_CLASSES", "STUBJVM_JARS", "STUBJVM_FAIL"};
        wine.env = c.stubEnv;
        WineResult result = RunWine(wine);
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ("", result.out);
        if (WinLauncherIsConsole()) {
            // The prefix once, the text as it stands, a bare line feed.
            EXPECT_EQ(c.err + "Java Virtual Machine Launcher: " + c.message + "\n", result.err);
            EXPECT_TRUE(result.boxes.empty());
        } else {
            EXPECT_EQ(c.err, result.err);
            ASSERT_EQ(1u, result.boxes.size());
            EXPECT_EQ(c.message, result.boxes[0].text);
            EXPECT_EQ("Java Virtual Machine Launcher", result.boxes[0].title);
        }
    }
    ClearRegisteredRuntime();
}

// A process without a standard error handle: the console variant writes its
// message nowhere and ends with the same status; the windowed launcher
// still shows its box.
TEST(WineConsole, WithoutAStandardErrorHandleTheStatusStays) {
    std::string dir = NewWinTestDir("nostderr");
    std::string tool = InstallWinLauncher(dir + "/app/bin");
    WriteWinJpif(dir + "/app/bin/tool.jpif", {"1.4", "app.Main"});
    ClearRegisteredRuntime();
    WineSpec wine;
    wine.program = SpawnTool();
    wine.args = {"--no-stderr", WinePath(tool), "tool"};
    wine.cwd = dir + "/app/bin";
    wine.unsetEnv = {"CLASSPATH", "JDK_ALTERNATE_VM", "_JAVA_LAUNCHER_DEBUG"};
    WineResult result = RunWine(wine);
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ("", result.err);
    if (WinLauncherIsConsole()) {
        EXPECT_TRUE(result.boxes.empty());
    } else {
        ASSERT_EQ(1u, result.boxes.size());
        EXPECT_EQ(kNoJre, result.boxes[0].text);
    }
}

}  // namespace
