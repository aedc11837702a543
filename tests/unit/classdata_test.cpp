// The class-data cache's pure parts: which options reach the dump that
// makes an archive (only what decides whether an archive matches a launch,
// nothing that writes a file, loads an agent or logs), which options keep a
// launch from an archive, typed or in a variable the VM reads itself, and
// the job a launch hands its builder through a pipe.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "classdata/job.h"
#include "classdata/key.h"
#include "unit_helpers.h"

namespace {

// Builds a job's bytes one entry at a time, so the test of ReadClassDataJob can leave entries out
// or give them values that the job in its first half does not have.
std::string Entry(const std::string& name, const std::string& value) {
    return NamedEntryBytes(name, value);
}

// A launch of Java 17 with options; the runtime and what it runs are
// enough for the refusals.
struct Launch {
    // launch holds pointers to release and target of this same object, so a copied or moved Launch
    // would still point into the old one. The tests build it in place and keep it until their
    // checks are done.
    RuntimeRelease release = {};
    LaunchTarget target = {};
    VmOptionList list = {};
    ClassDataLaunch launch = {};
    std::vector<std::string> texts;

    explicit Launch(std::vector<std::string> options) : texts(std::move(options)) {
        release.javaVersion = (char*)"17.0.2";
        // The loop goes by reference so that the address handed over belongs to a string in texts
        // and not to a copy that dies with the iteration. texts is a member for the same reason:
        // its strings last as long as list does.
        for (std::string& text : texts) AppendVmOption(&list, &text[0], nullptr);
        launch.request = classDataKept;
        launch.release = &release;
        launch.target = &target;
        launch.application = "app.Main";
    }
};

// Sets the variable for the life of the object, and unsets it after.
struct Variable {
    std::string name;
    // The final 1 makes setenv replace a value the environment already has, so a test sees its own
    // text whatever the shell exported. The name is copied because the destructor needs it again.
    Variable(const char* variable, const char* value) : name(variable) { setenv(variable, value, 1); }
    ~Variable() { unsetenv(name.c_str()); }
};

}  // namespace

// Besides whole families, the table tests near misses: -XX:+UseG1GCX and --enable-preview-x extend
// an option name by a character or two and must not pass on a matching prefix. Two -D properties
// are refused although other -D options pass, so the prefix alone does not decide either.
TEST(ClassDataOptions, OnlyWhatShapesTheArchiveReachesTheDump) {
    struct Case {
        const char* option;
        bool reaches;
    } cases[] = {
        {"-Djava.class.path=/a/app.jar", true},
        {"-Dapp.mode=desktop", true},
        {"-Djava.system.class.loader=app.Loader", false},
        {"-Dsun.java.command=app.Main a b", false},
        {"--module-path=/a/mods", true},
        {"--add-opens=java.base/java.lang=ALL-UNNAMED", true},
        {"--add-modules=ALL-SYSTEM", true},
        {"--limit-modules=java.base", true},
        {"--enable-native-access=ALL-UNNAMED", true},
        {"--enable-preview", true},
        {"-Xbootclasspath/a:/a/boot.jar", true},
        {"-XX:+UseSerialGC", true},
        {"-XX:+UseZGC", true},
        {"-XX:+UnlockExperimentalVMOptions", true},
        {"-XX:+UseEpsilonGC", true},
        {"-Xmx2g", true},
        {"-XX:MaxHeapSize=2g", true},
        {"-XX:-UseCompressedOops", true},
        {"-XX:ObjectAlignmentInBytes=16", true},
        // What writes a file, loads code or logs stays with the launch.
        {"-Xlog:gc*:file=gc.log", false},
        {"-Xloggc:gc.log", false},
        {"-verbose:class", false},
        {"-XX:HeapDumpPath=/tmp", false},
        {"-XX:ErrorFile=/tmp/err.log", false},
        {"-XX:+HeapDumpOnOutOfMemoryError", false},
        {"-XX:StartFlightRecording=filename=rec.jfr", false},
        {"-javaagent:agent.jar=token=x", false},
        {"-agentlib:jdwp=transport=dt_socket", false},
        {"-agentpath:/a/libagent.so", false},
        {"-Xrunhprof", false},
        {"-Xss16m", false},
        {"-XX:+UseG1GCX", false},
        {"--enable-preview-x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.reaches, ReachesTheDump(c.option)) << c.option;
}

// The expected order is JAVA_TOOL_OPTIONS, the launch's own options, then _JAVA_OPTIONS. -Dfrom
// stands in all three and is kept three times: the VM lets a later setting win, so merging or
// reordering them would give the dump another value than the launch. The agent and the two -Xlog
// options drop out without moving the rest.
TEST(ClassDataOptions, TheDumpGetsTheVariablesOptionsInTheVmsOrder) {
    Variable tool("JAVA_TOOL_OPTIONS", "-Dfrom=tool -javaagent:a.jar -Xmx1g");
    Variable last("_JAVA_OPTIONS", "-Dfrom=last -Xlog:gc");
    Launch launch({"-Djava.class.path=app.jar", "-Xlog:gc*:file=gc.log", "-Dfrom=launch"});
    ArgList dump = {nullptr, 0, 0};
    DumpOptions(&launch.list, &dump);
    std::vector<std::string> got(dump.items, dump.items + dump.count);
    EXPECT_EQ((std::vector<std::string>{"-Dfrom=tool", "-Xmx1g", "-Djava.class.path=app.jar", "-Dfrom=launch",
                                         "-Dfrom=last"}),
              got);
    FreeArgList(&dump);
}

TEST(ClassDataOptions, ALaunchThatChoosesItsArchiveOrLoaderHasNone) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        const char* variable;
        const char* value;
        const char* why;  // nullptr: the launch may have an archive
    } cases[] = {
        {"nothing of the kind", {"-Djava.class.path=app.jar", "-Xmx1g"}, nullptr, nullptr, nullptr},
        {"a typed -Xshare", {"-Xshare:off"}, nullptr, nullptr, "the VM options choose their own archive (-Xshare:off)"},
        {"a system class loader", {"-Djava.system.class.loader=app.Loader"}, nullptr, nullptr,
         "the VM options set java.system.class.loader (-Djava.system.class.loader=app.Loader)"},
        {"JAVA_TOOL_OPTIONS", {}, "JAVA_TOOL_OPTIONS", "-Dx=1 -Xshare:off", "JAVA_TOOL_OPTIONS chooses its own archive (-Xshare:off)"},
        {"_JAVA_OPTIONS", {}, "_JAVA_OPTIONS", "-Xlog:cds", "_JAVA_OPTIONS chooses its own archive (-Xlog:cds)"},
        {"a quoted loader in JAVA_TOOL_OPTIONS", {}, "JAVA_TOOL_OPTIONS", "\"-Djava.system.class.loader=a.B\"",
         "JAVA_TOOL_OPTIONS sets java.system.class.loader (-Djava.system.class.loader=a.B)"},
        {"a variable of harmless options", {}, "JAVA_TOOL_OPTIONS", "-Dx=1 -Xmx1g", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Launch launch(c.options);
        // Set just before the call and unset right after it, ahead of the checks, so the variable
        // of one row cannot decide the next. Rows without a variable rely on the environment
        // having none that refuses.
        if (c.variable != nullptr) setenv(c.variable, c.value, 1);
        const char* why = ClassDataRefusal(&launch.launch, &launch.list);
        if (c.variable != nullptr) unsetenv(c.variable);
        if (c.why == nullptr) {
            // The message is evaluated only when the expectation fails, which is when why is not
            // null, so the null of a passing row is not streamed.
            EXPECT_EQ(nullptr, why) << why;
        } else {
            EXPECT_STREQ(c.why, why);
        }
    }
}

// The first half writes a job and reads it back; the second feeds the reader bytes built by hand.
// A launch name has to be the job's key followed by a dot and more: \"ab.1\" goes with key \"ab\",
// while \"cd.1\" and \"ab/../../x\" do not.
TEST(ClassDataJob, ReadsBackWhatWasWrittenAndRefusesAKeyThatLeadsOut) {
    ClassDataJob job = {};
    // The text fields point to literals, which is why the test releases just the options list and
    // not the whole job.
    job.key = (char*)"0123456789abcdef0123456789abcdef";
    job.launch = (char*)"0123456789abcdef0123456789abcdef.4242";
    job.application = (char*)"/opt/app/tool -jar /opt/app/app.jar";
    job.home = (char*)"/usr/lib/jvm/java-17";
    job.library = (char*)"/usr/lib/jvm/java-17/lib/server/libjvm.so";
    job.javaVersion = (char*)"17.0.2";
    AppendArg(&job.options, strdup("-Djava.class.path=/opt/app/app.jar"));
    AppendArg(&job.options, strdup("-Da=b c"));
    ByteBuffer bytes = {nullptr, 0, 0};
    WriteClassDataJob(&job, &bytes);
    // Copied out with its length before the buffer is freed. The copy lives to the end of the
    // test, so the reader's input is still there while the fields of read are checked.
    std::string written((const char*)bytes.bytes, bytes.length);
    FreeByteBuffer(&bytes);
    FreeArgList(&job.options);

    ClassDataJob read = {};
    ASSERT_TRUE(ReadClassDataJob((const uint8_t*)written.data(), written.size(), &read));
    EXPECT_STREQ("0123456789abcdef0123456789abcdef.4242", read.launch);
    EXPECT_STREQ("/usr/lib/jvm/java-17/lib/server/libjvm.so", read.library);
    // Stops the test on a wrong count, since the next line indexes the second item. That option
    // holds a blank and must come back as one option, not two.
    ASSERT_EQ(2, read.options.count);
    EXPECT_STREQ("-Da=b c", read.options.items[1]);

    // The entries that most rows share. The row without a library spells out the other three
    // instead, and the row with a NUL gives the length 5, because a string made from the literal
    // alone would end at \"-Da\".
    const std::string home = Entry("home", "/h") + Entry("library", "/h/lib/server/libjvm.so") +
                             Entry("java-version", "17") + Entry("application", "x");
    struct Case {
        const char* what;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"a whole job", Entry("key", "ab") + Entry("launch", "ab.1") + home, true},
        {"a key that is no key", Entry("key", "../x") + Entry("launch", "../x.1") + home, false},
        {"a launch that leads out", Entry("key", "ab") + Entry("launch", "ab/../../x") + home, false},
        {"a launch of another key", Entry("key", "ab") + Entry("launch", "cd.1") + home, false},
        {"no library", Entry("key", "ab") + Entry("launch", "ab.1") + Entry("home", "/h") +
                           Entry("java-version", "17") + Entry("application", "x"),
         false},
        {"a value holding a NUL", Entry("key", "ab") + Entry("launch", "ab.1") + home + Entry("option", std::string("-Da\0b", 5)),
         false},
        {"an entry cut short", (Entry("key", "ab") + Entry("launch", "ab.1") + home).substr(0, 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh zeroed job for each row, so a field filled by an earlier row cannot make a later
        // one look whole.
        ClassDataJob job2 = {};
        EXPECT_EQ(c.whole, ReadClassDataJob((const uint8_t*)c.bytes.data(), c.bytes.size(), &job2));
    }
}
