// launcher.exe under Wine with the stub VM: the VM option list each form of
// the Java 9+ command line gives, with a runtime whose release file says
// Java 17 and with one that has no release file, where every form is
// handled as it always was.
#include <gtest/gtest.h>

#include "wine_stub_layout.h"

namespace {


struct FormCase {
    const char* name;
    std::vector<std::string> args;  // <D>: the test directory's Windows path
    std::vector<std::pair<std::string, std::string>> env;
    std::string classes;             // STUBJVM_CLASSES
    std::vector<std::string> modern;  // the options with a release file of 17
    std::vector<std::string> old;     // and without one
};

std::string Filled(const std::string& text, const std::string& dir) {
    return FillMarks(text, {{"<D>", dir}});
}

}  // namespace

TEST(WineJava9, EachFormGivesItsVmOptionsOnlyWithAModernReleaseFile) {
    const std::vector<FormCase> cases = {
        {"--add-opens in two arguments", {"--add-opens", "java.base/java.lang=ALL-UNNAMED", "app.Main"}, {},
         "app/Main",
         {"-Djava.class.path=.", "--add-opens=java.base/java.lang=ALL-UNNAMED", "-Dsun.java.command=app.Main"},
         {"-Djava.class.path=.", "--add-opens", "-Dsun.java.command=java.base/java.lang=ALL-UNNAMED app.Main"}},
        {"--class-path", {"--class-path", "<D>\\classes", "app.Main"}, {}, "app/Main",
         {"-Djava.class.path=.", "-Djava.class.path=<D>\\classes", "-Dsun.java.command=app.Main"},
         {"-Djava.class.path=.", "--class-path", "-Dsun.java.command=<D>\\classes app.Main"}},
        // A module run without a class path has an empty one, and its
        // class is named to the VM.
        {"-p and -m with the class", {"-p", "<D>\\mods", "-m", "hello/hello.Main", "a"}, {}, "hello/Main",
         {"-Djava.class.path=", "--module-path=<D>\\mods", "-Djdk.module.main=hello",
          "-Djdk.module.main.class=hello.Main", "-Dsun.java.command=hello/hello.Main a"},
         {"-Djava.class.path=.", "-p", "-Dsun.java.command=<D>\\mods -m hello/hello.Main a"}},
        {"--module-path= and --module=", {"--module-path=<D>\\mods", "--module=hello/hello.Main"}, {}, "hello/Main",
         {"-Djava.class.path=", "--module-path=<D>\\mods", "-Djdk.module.main=hello",
          "-Djdk.module.main.class=hello.Main", "-Dsun.java.command=hello/hello.Main"},
         {}},
        {"-server after -p <path>", {"-p", "<D>\\mods", "-server", "-m", "hello/hello.Main"}, {}, "hello/Main",
         {"-Djava.class.path=", "--module-path=<D>\\mods", "-Djdk.module.main=hello",
          "-Djdk.module.main.class=hello.Main", "-Dsun.java.command=hello/hello.Main"},
         // The old rules take the module path for the class: -server goes to
         // the application.
         {"-Djava.class.path=.", "-p", "-Dsun.java.command=<D>\\mods -server -m hello/hello.Main"}},
        {"an argument file", {"@<D>\\app.options", "x"}, {}, "app/Main",
         {"-Djava.class.path=.", "-Dfrom.file=a b", "-Dsun.java.command=app.Main x"},
         {"-Djava.class.path=.", "-Dsun.java.command=@<D>\\app.options x"}},
        {"JDK_JAVA_OPTIONS", {"-Dtyped=1", "app.Main"}, {{"JDK_JAVA_OPTIONS", "-Denv=\"e f\" --add-modules=m"}},
         "app/Main",
         {"-Djava.class.path=.", "-Denv=e f", "--add-modules=m", "-Dtyped=1", "-Dsun.java.command=app.Main"},
         {"-Djava.class.path=.", "-Dtyped=1", "-Dsun.java.command=app.Main"}},
        {"a jar whose manifest opens packages", {"-jar", "<D>\\probe-opens.jar"}, {}, "app/Main",
         {"-Djava.class.path=.", "-Djava.class.path=<D>\\probe-opens.jar", "--add-opens=java.base/java.lang=ALL-UNNAMED",
          "--add-opens=java.base/java.util=ALL-UNNAMED", "-Dsun.java.command=<D>\\probe-opens.jar"},
         {"-Djava.class.path=.", "-Djava.class.path=<D>\\probe-opens.jar", "-Dsun.java.command=<D>\\probe-opens.jar"}},
    };
    // The files the arguments name, in a directory of their own.
    std::string files = NewWinTestDir("java9-files");
    WriteFile(files + "/app.options", "\"-Dfrom.file=a b\"\r\napp.Main\r\n");
    CopyFile(std::string(JAVA_FIXTURES) + "/probe-opens.jar", files + "/probe-opens.jar", 0644);
    const std::string dir = WinePath(files);
    for (bool modern : {true, false}) {
        for (const FormCase& c : cases) {
            if (!modern && c.old.empty()) continue;
            SCOPED_TRACE(std::string(modern ? "release 17: " : "no release file: ") + c.name);
            StubLaunch launch;
            for (const std::string& arg : c.args) launch.args.push_back(Filled(arg, dir));
            launch.env = c.env;
            launch.env.push_back({"STUBJVM_CLASSES", c.classes});
            launch.env.push_back({"STUBJVM_JARS", dir + "\\probe-opens.jar=app.Main"});
            StubOutcome outcome = RunStubLaunch("java9", launch, [&](StubOutcome& o) {
                if (modern) WriteFile(o.home + "/release", kRelease17);
            });
            std::vector<std::string> expected;
            for (const std::string& option : modern ? c.modern : c.old) expected.push_back(Filled(option, dir));
            EXPECT_EQ(expected, StubOptions(outcome)) << outcome.result.err;
        }
    }
}

// A signed executable with a jar appended: the jar's manifest is read from
// before the certificate table, and the launch log names the table.
TEST(WineJava9, TheManifestOfASignedExecutablesJarCounts) {
    std::string dir = NewWinTestDir("java9-signed");
    MakeWinRuntimeHome(dir + "/app/jre", "-client KNOWN\r\n", {"client"});
    WriteFile(dir + "/app/jre/release", kRelease17);
    std::string unsignedTool = dir + "/unsigned.exe";
    WriteFile(unsignedTool, ReadFile(BuiltWinLauncher()) + ReadFile(std::string(JAVA_FIXTURES) + "/probe-opens.jar"));
    MakeDirs(dir + "/app/bin");
    std::string tool = dir + "/app/bin/tool.exe";
    SignExecutable(unsignedTool, tool);
    std::string exe = WinePath(tool);
    WineResult result = WinLaunch({tool,
                                   {"a"},
                                   {{"STUBJVM_LOG", WinePath(dir + "/stub.log")},
                                    {"STUBJVM_CLASSES", "probe/Probe"},
                                    {"STUBJVM_JARS", exe + "=probe.Probe"},
                                    {"JPIF_LAUNCHER_LOG", WinePath(dir + "/launch.log")}},
                                   dir});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ((std::vector<std::string>{"option[0]=-Djava.class.path=.", "option[1]=-Djava.class.path=" + exe,
                                        "option[2]=--add-opens=java.base/java.lang=ALL-UNNAMED",
                                        "option[3]=--add-opens=java.base/java.util=ALL-UNNAMED",
                                        "option[4]=-Dsun.java.command=" + exe + " a"}),
              StubOptions(dir + "/stub.log"));
    // The table as the signed file's security directory names it.
    std::string image = ReadFile(tool);
    size_t sizeField = SecuritySizeField(image);
    uint32_t tableOffset = Get32(image, sizeField - 4), tableSize = Get32(image, sizeField);
    ASSERT_EQ(image.size(), (size_t)tableOffset + tableSize);
    std::string log = ReadFile(dir + "/launch.log");
    EXPECT_NE(std::string::npos, log.find("certificate table of " + std::to_string(tableSize) + " bytes: " +
                                          std::to_string(tableOffset) + " bytes without it"))
        << log;
    EXPECT_NE(std::string::npos, log.find("mode: embedded jar")) << log;
}

// A jar of 3 GiB appended to the executable (the low 32 bits of the file's
// size at 2^31 and more), its directory after a hole of the file, and one
// of more entries than the end record counts (a ZIP64 end record): both
// keep their manifest's options, as the jar that holds only the probe does.
TEST(WineJava9, AnAppendedJarOfAnySizeOrEntryCountKeepsItsManifest) {
    const std::vector<ZipEntry> probe = {
        {"META-INF/MANIFEST.MF",
         "Manifest-Version: 1.0\r\nMain-Class: probe.Probe\r\nAdd-Opens: java.base/java.lang java.base/java.util\r\n\r\n"},
        {"probe/Probe.class", ReadFile(std::string(JAVA_FIXTURES) + "/probe-classes/probe/Probe.class")}};
    std::vector<ZipEntry> many = probe;
    for (int i = 0; i < 70000; i++) many.push_back({"filler/" + std::to_string(i), "", 0});
    struct Case {
        const char* what;
        const std::vector<ZipEntry>* entries;
        bool zip64;
        uint64_t hole;  // bytes left as a hole before the central directory
    } cases[] = {
        {"the probe alone", &probe, false, 0},
        {"3 GiB, the directory after a hole", &probe, false, 3ull << 30},
        {"70002 entries: a ZIP64 end record", &many, true, 0},
    };
    const std::string launcher = ReadFile(BuiltWinLauncher());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = NewWinTestDir("java9-large");
        MakeWinRuntimeHome(dir + "/app/jre", "-client KNOWN\r\n", {"client"});
        WriteFile(dir + "/app/jre/release", kRelease17);
        MakeDirs(dir + "/app/bin");
        std::string tool = dir + "/app/bin/tool.exe";
        ZipOptions options;
        options.prefix = launcher;
        options.zip64 = c.zip64;
        WriteZipWithHole(tool, BuildZip(*c.entries, options), launcher.size(), c.hole);
        std::string exe = WinePath(tool);
        WineResult result = WinLaunch({tool,
                                       {"a"},
                                       {{"STUBJVM_LOG", WinePath(dir + "/stub.log")},
                                        {"STUBJVM_CLASSES", "probe/Probe"},
                                        {"STUBJVM_JARS", exe + "=probe.Probe"}},
                                       dir});
        unlink(tool.c_str());
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ((std::vector<std::string>{"option[0]=-Djava.class.path=.", "option[1]=-Djava.class.path=" + exe,
                                            "option[2]=--add-opens=java.base/java.lang=ALL-UNNAMED",
                                            "option[3]=--add-opens=java.base/java.util=ALL-UNNAMED",
                                            "option[4]=-Dsun.java.command=" + exe + " a"}),
                  StubOptions(dir + "/stub.log"));
    }
}

// What is no file on a disk (the console, the NUL device, a named pipe) is
// refused at once where the launcher reads a file whole: an argument file
// naming one cannot be opened, and a launch log naming one is no log.
TEST(WineJava9, DevicesAndPipesAreNoFiles) {
    struct Case {
        const char* what;
        std::string argFile;  // the argument file an "@" names, or empty
        std::string log;      // JPIF_LAUNCHER_LOG, or empty
    };
    const std::vector<Case> cases = {
        {"the NUL device as an argument file", "NUL", ""},
        {"the console as an argument file", "CON", ""},
        {"a named pipe as an argument file", "\\\\.\\pipe\\launcher-test-none", ""},
        {"the console as the launch log", "", "\\\\.\\CON"},
        {"the NUL device as the launch log", "", "\\\\.\\NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StubLaunch launch;
        if (!c.argFile.empty()) launch.args = {"@" + c.argFile, "app.Main"};
        else launch.args = {"app.Main", "x"};
        launch.env.push_back({"STUBJVM_CLASSES", "app/Main"});
        if (!c.log.empty()) launch.env.push_back({"JPIF_LAUNCHER_LOG", c.log});
        StubOutcome outcome = RunStubLaunch("java9-devices", launch, [&](StubOutcome& o) {
            WriteFile(o.home + "/release", kRelease17);
        });
        if (!c.argFile.empty()) {
            EXPECT_EQ(1, outcome.result.status);
            EXPECT_TRUE(HasOnlyBox(outcome.result, "Error: could not open `" + c.argFile + "'"));
        } else {
            EXPECT_EQ(0, outcome.result.status) << outcome.result.err;
            EXPECT_EQ("", outcome.result.out);
            EXPECT_EQ("stubjvm: DestroyJavaVM\n", outcome.result.err);
        }
    }
}
