// The Linux launcher finding its runtime: the runtime home (beside the
// launcher, at the path the jpif file names, or through the registry that
// Linux lacks), the runtime's jvm.cfg, the choice of VM and the path of its
// library.
//
// Most launches end before a VM is loaded: the runtime homes of these tests
// hold no VM library, so the chosen VM shows in the status 4 message that
// names its type and the path probed. Launches that do start a VM run
// app.Main, which shows the arguments that are left once the VM-selecting
// options are gone.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "posix_rig.h"

namespace {


// Trace lines of jvm.cfg: (index, name) pairs, then the time.
std::string CfgTrace(const std::vector<std::pair<int, std::string>>& lines) {
    // The index is given with each name, not counted here, because a rejected row prints the index
    // it would have taken and the next row prints it again.
    std::string out;
    for (const auto& line : lines)
        out += "jvm.cfg[" + std::to_string(line.first) + "] = ->" + line.second + "<-\n";
    return out + "N micro seconds to parse jvm.cfg\n";
}

// Type and path are separate because the path does not always follow from the type: "fast" is
// looked for under the runtime's lib, "/opt/vms/fast" is itself the directory.
std::string NoJvm(const std::string& type, const std::string& path) {
    return Box("Error: no `" + type + "' JVM at `" + path + "'.");
}

// The last text on the standard error when no runtime is found; the lines giving the particular
// cause come before it.
const std::string kNoRuntime = Box("Error: could not find Java 2 Runtime Environment.");


// Replaces every "$D" of a text by the test directory.
std::string At(const std::string& dir, const std::string& text) {
    return FillMarks(text, {{"$D", dir}});
}

// A test directory whose bin holds the launcher, so that the test directory
// is the launcher home, and rt a runtime home of the test's own, named by
// the jpif's first row.
struct Rig {
    // The launcher home, with symlinks resolved. It has no lib/libjava.so of its own, so the
    // search goes on to the jpif's first row.
    std::string dir;
    std::string tool;
    std::string runtime;
    // The path in the form the launcher prints it in its jvm.cfg warnings.
    std::string cfgPath;
};

// With vmTypes left empty the runtime has no VM library, so a launch that gets as far as choosing
// a VM ends with status 4 and names its choice. Tests that need more jpif rows overwrite the file
// written here, and must keep rig.runtime as the first row.
Rig NewRig(const std::string& tag, const std::string& jvmCfg,
           const std::vector<std::string>& vmTypes = {}) {
    Rig rig;
    rig.dir = Real(NewTestDir(tag));
    MakeDir(rig.dir + "/bin");
    rig.tool = InstallLauncher(rig.dir + "/bin");
    rig.runtime = MakeRuntimeHome(rig.dir + "/rt", jvmCfg, vmTypes);
    rig.cfgPath = rig.runtime + "/lib/jvm.cfg";
    WriteJpif(rig.dir + "/bin/tool.jpif", {rig.runtime});
    return rig;
}

// ---- Runtime home -----------------------------------------------------

struct LocationCase {
    const char* what;
    // "." stands for the launcher home itself. Each home gets a libjava.so link and a jvm.cfg, but
    // no VM library.
    std::vector<std::string> homes;  // runtime homes to make, relative to the launcher home
    // Made in the order listed, one level at a time, so a parent must come before its child, as
    // "jre" does before "jre/lib".
    std::vector<std::string> dirs;   // plain directories to make there
    const char* selector;            // the jpif's first row ($D: the launcher home)
    const char* found;               // the runtime home found ($D: the launcher home), or nullptr
    const char* read;                // which of homes that is; or, when none is found, what
                                     // precedes the box ("registry": the registry's lines)
};

// Each runtime home's jvm.cfg names one VM after the home, so that the trace
// shows whose file was read.
std::string VmNameOf(const std::string& home) {
    // "sel" gives "-vm_sel" and "." gives "-vm__". Homes used in one case must still differ after
    // the replacement, or the trace could not tell them apart.
    std::string name = "-vm_" + home;
    for (char& c : name)
        if (c == '/' || c == '.') c = '_';
    return name;
}

// The order under test is the launcher home, its jre directory, the jpif's first row when it holds
// a slash, then the registry. A path selector that leads nowhere ends the search without asking
// the registry. Several cases also make a "sel" runtime that must lose, so that finding the
// expected home is not merely finding the only one.
TEST(PosixRuntimeHome, IsTheLauncherHomeThenAPathSelectorThenTheRegistry) {
    const std::vector<LocationCase> cases = {
        {"the launcher home wins over a selector that names a runtime", {".", "sel"}, {},
         "$D/sel", "$D", "."},
        {"the launcher home's jre directory", {"jre", "sel"}, {}, "$D/sel", "$D/jre", "jre"},
        {"the launcher home itself before its jre directory", {".", "jre"}, {}, "1.4", "$D", "."},
        {"a selector holding a slash is a path", {"sel"}, {}, "$D/sel", "$D/sel", "sel"},
        {"a relative selector is used as written", {"sel"}, {}, "./sel", "./sel", "sel"},
        {"a selector ending in a slash is used as written", {"sel"}, {}, "$D/sel/", "$D/sel/",
         "sel"},
        {"a path selector without a runtime ends the search", {}, {"empty"}, "$D/empty", nullptr,
         "Error: could not find $D/empty/lib/libjava.so\n"},
        {"a path selector naming nothing", {}, {}, "$D/missing", nullptr,
         "Error: could not find $D/missing/lib/libjava.so\n"},
        {"a version selector asks the registry", {"sel"}, {}, "1.4", nullptr, "registry"},
        {"a selector without a slash is no path even where it names one", {"sel"}, {}, "sel",
         nullptr, "registry"},
        {"a backslash does not make a path here", {"sel"}, {}, "sel\\.", nullptr, "registry"},
        {"an empty selector asks the registry", {}, {}, "", nullptr, "registry"},
        {"a launcher home without the probe file is no runtime", {"sel"}, {"lib", "jre", "jre/lib"},
         "$D/sel", "$D/sel", "sel"},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = Real(NewTestDir("home"));
        MakeDir(dir + "/bin");
        std::string tool = InstallLauncher(dir + "/bin");
        // The plain directories come before the runtime homes: MakeDir throws on a directory that
        // exists, while MakeRuntimeHome accepts one.
        for (const std::string& sub : c.dirs) MakeDir(dir + "/" + sub);
        for (const std::string& home : c.homes)
            MakeRuntimeHome(home == "." ? dir : dir + "/" + home, VmNameOf(home) + " KNOWN\n", {});
        std::string selector = At(dir, c.selector);
        // The VM named by type ends the launch before anything is loaded.
        WriteJpif(dir + "/bin/tool.jpif", {selector, "-XXaltjvm=/nowhere/vm"});
        // The working directory is the launcher home, which is what makes the relative selector
        // "./sel" lead to the runtime made at sel. The last value turns the trace on.
        ProcessResult result = Launch({tool, {}, {}, dir, "", true});
        if (c.found != nullptr) {
            // Status 4 means that a runtime was found and its jvm.cfg read, and that only the VM
            // library was missing. The path in "JRE path is" is compared as the selector wrote it,
            // a trailing slash included.
            EXPECT_EQ(4, result.status);
            EXPECT_EQ(JpifTrace({selector, "-XXaltjvm=/nowhere/vm"}) + "JRE path is " +
                          At(dir, c.found) + "\n" + CfgTrace({{0, VmNameOf(c.read)}}),
                      MaskTimings(result.out));
            EXPECT_EQ(NoJvm("/nowhere/vm", "/nowhere/vm/libjvm.so"), result.err);
        } else {
            // For a failed search, read holds the expected error text, or the word "registry" for
            // the lines in kNoRegistry.
            std::string err = std::string(c.read) == "registry" ? kNoRegistry : At(dir, c.read);
            EXPECT_EQ(2, result.status);
            // The trace stops after the jpif rows: with no runtime there is no "JRE path is" line
            // and no jvm.cfg to read.
            EXPECT_EQ(JpifTrace({selector, "-XXaltjvm=/nowhere/vm"}), MaskTimings(result.out));
            EXPECT_EQ(err + kNoRuntime, result.err);
        }
    }
}

TEST(PosixRuntimeHome, JdkCopyAroundTheLauncherIsFoundAndItsJvmCfgRead) {
    std::string dir = Real(NewTestDir("jdkhome"));
    std::string tool = InstallLauncherInJdkCopy(dir);
    // The selector names a directory that does not exist, so the launch can reach a jvm.cfg only
    // by finding the JDK copy around the launcher.
    WriteJpif(dir + "/jdk/bin/tool.jpif", {"/nowhere/else", "-XXaltjvm=/nowhere/vm"});
    ProcessResult result = Launch({tool, {}, {}, dir, "", true});
    EXPECT_EQ(4, result.status);
    // These four names are the rows of the test JDK's own jvm.cfg, reached through the copy's lib
    // link. A JDK with other rows needs another list here.
    EXPECT_EQ(JpifTrace({"/nowhere/else", "-XXaltjvm=/nowhere/vm"}) + "JRE path is " + dir +
                  "/jdk\n" + CfgTrace({{0, "-server"}, {1, "-client"}, {2, "-zero"}, {3, "-dcevm"}}),
              MaskTimings(result.out));
    EXPECT_EQ(NoJvm("/nowhere/vm", "/nowhere/vm/libjvm.so"),
              result.err);
}

TEST(PosixRuntimeHome, JdkCopyAroundTheLauncherRunsTheApplication) {
    std::string dir = Real(NewTestDir("jdkrun"));
    std::string tool = InstallLauncherInJdkCopy(dir);
    // The rows after the selector act as arguments placed ahead of the user's, so app.Main gets
    // "row" first and then "user".
    WriteJpif(dir + "/jdk/bin/tool.jpif",
              {"/nowhere/else", "-cp", JavaFixture("app.jar"), "app.Main", "row"});
    ProcessResult result = Launch({tool, {"user"}, {}, dir});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(AppOutput({"row", "user"}, JavaFixture("app.jar"), "app.Main"), result.out);
    EXPECT_EQ("", result.err);
}

TEST(PosixRuntimeHome, WithoutTracingASuccessfulSearchWritesNothing) {
    // The runtime has no client library, so the launch fails after the search. The standard output
    // must be empty even so, and the standard error must hold only the box.
    Rig rig = NewRig("quiet", "-client KNOWN\n");
    ProcessResult result = Launch({rig.tool, {}, {}, rig.dir});
    EXPECT_EQ(4, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(NoJvm("client", rig.runtime + "/lib/client/libjvm.so"), result.err);
}

// ---- jvm.cfg --------------------------------------------------------------

struct Warning {
    const char* text;  // "no leading -", "missing VM type", ...
    // Counts every line of the file from 1, comment and empty lines included, unlike the index in
    // the trace.
    int line;
};

struct CfgCase {
    const char* what;
    std::string cfg;
    std::vector<Warning> warnings;
    // One pair for each row that is no comment. The index moves on only past a stored row: a
    // missing type or alias leaves it where it was, while an unknown type or a missing "-" does
    // not keep the row from being stored.
    std::vector<std::pair<int, std::string>> trace;
    // The first stored row's name without its first character, whatever that is: "-client" gives
    // "client", but "client" gives "lient". An empty name gives an empty type, which is not the
    // same as nullptr.
    const char* defaultType;  // the default VM type, or nullptr when no row is valid
};

TEST(PosixJvmCfg, RowsWarningsAndTraceLines) {
    // The long-line case keeps a pointer into this string as its default type, so the string has
    // to outlive the table.
    const std::string longName = "-" + std::string(5000, 'x');
    const std::vector<CfgCase> cases = {
        {"plain rows", "-client KNOWN\n-server KNOWN\n", {}, {{0, "-client"}, {1, "-server"}},
         "client"},
        {"carriage return and line feed", "-client KNOWN\r\n-server KNOWN\r\n", {},
         {{0, "-client"}, {1, "-server"}}, "client"},
        {"a carriage return before a line feed is dropped", "-a KNOWN\r\n-b\r\n\r\n",
         {{"missing VM type", 2}, {"no leading -", 3}, {"missing VM type", 3}},
         {{0, "-a"}, {1, "-b"}, {1, ""}}, "a"},
        {"a tab separates too", "-server\tKNOWN\n", {}, {{0, "-server"}}, "server"},
        {"an empty line warns twice and keeps its number", "-a KNOWN\n\n-b KNOWN\n\nx\n",
         {{"no leading -", 2}, {"missing VM type", 2}, {"no leading -", 4},
          {"missing VM type", 4}, {"no leading -", 5}, {"missing VM type", 5}},
         {{0, "-a"}, {1, ""}, {1, "-b"}, {2, ""}, {2, "x"}}, "a"},
        {"comment lines count as lines", "# first\n-a KNOWN\n#\nbad\n",
         {{"no leading -", 4}, {"missing VM type", 4}}, {{0, "-a"}, {1, "bad"}}, "a"},
        {"a blank before # is no comment", " # x\n-a KNOWN\n", {{"no leading -", 1},
         {"unknown VM type", 1}}, {{0, ""}, {1, "-a"}}, ""},
        {"a keyword in lower case is unknown and stored", "-a warn\n-b KNOWN\n",
         {{"unknown VM type", 1}}, {{0, "-a"}, {1, "-b"}}, "a"},
        {"keywords match by their first characters", "-a KNOWNS\n-b WARNING\n-c ERRORS\n", {},
         {{0, "-a"}, {1, "-b"}, {2, "-c"}}, "a"},
        {"text after the keyword and after the alias is ignored",
         "-a KNOWN extra words\n-b ALIASED_TO -a more\n", {}, {{0, "-a"}, {1, "-b"}}, "a"},
        {"a row without leading - is stored", "client KNOWN\n", {{"no leading -", 1}},
         {{0, "client"}}, "lient"},
        {"missing VM type: no blank, or only blanks after the name",
         "-a\n-b   \n-c \t\n-d KNOWN\n",
         {{"missing VM type", 1}, {"missing VM type", 2}, {"missing VM type", 3}},
         {{0, "-a"}, {0, "-b"}, {0, "-c"}, {0, "-d"}}, "d"},
        {"missing VM alias", "-a KNOWN\n-b ALIASED_TO\n-c ALIASED_TO  \t\n-d ALIASED_TOO\n",
         {{"missing VM alias", 2}, {"missing VM alias", 3}, {"missing VM alias", 4}},
         {{0, "-a"}, {1, "-b"}, {1, "-c"}, {1, "-d"}}, "a"},
        {"a long line is one row and one line", longName + " KNOWN\noops\n",
         {{"no leading -", 2}, {"missing VM type", 2}}, {{0, longName}, {1, "oops"}},
         longName.c_str() + 1},
        {"a last line without line feed keeps its last character", "-a KNOWN\n-b WARN", {},
         {{0, "-a"}, {1, "-b"}}, "a"},
        {"a byte 0x1A ends the file", "-a KNOWN\n\x1a-b junk\n", {}, {{0, "-a"}}, "a"},
        {"a row beginning with a blank has an empty name", " KNOWN\n-a KNOWN\n",
         {{"no leading -", 1}}, {{0, ""}, {1, "-a"}}, ""},
        {"a row of one blank", " \n-a KNOWN\n", {{"no leading -", 1}, {"missing VM type", 1}},
         {{0, ""}, {0, "-a"}}, "a"},
        {"duplicates are both stored", "-a KNOWN\n-a ERROR\n", {}, {{0, "-a"}, {1, "-a"}}, "a"},
        {"an empty file", "", {}, {}, nullptr},
        {"comments only", "# a\n#b\n", {}, {}, nullptr},
        {"no valid row", "-a\n\n-b ALIASED_TO\n",
         {{"missing VM type", 1}, {"no leading -", 2}, {"missing VM type", 2},
          {"missing VM alias", 3}},
         {{0, "-a"}, {0, ""}, {0, "-b"}}, nullptr},
    };
    for (const CfgCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig = NewRig("jvmcfg", c.cfg);
        ProcessResult result = Launch({rig.tool, {}, {}, rig.dir, "", true});
        // Built in the order of events: the warnings come while the file is read, and the box that
        // ends the launch comes last.
        std::string err;
        for (const Warning& w : c.warnings)
            err += std::string("Warning: ") + w.text + " on line " + std::to_string(w.line) +
                   " of `" + rig.cfgPath + "'\n";
        if (c.defaultType != nullptr) {
            // Copied only inside this branch, since a std::string cannot be made from a null
            // pointer. An empty type gives the path lib//libjvm.so, with both slashes kept.
            std::string type = c.defaultType;
            EXPECT_EQ(4, result.status);
            err += NoJvm(type, rig.runtime + "/lib/" + type + "/libjvm.so");
        } else {
            // With no stored row there is no default VM, so the launch ends with status 1 before
            // any library is looked for.
            EXPECT_EQ(1, result.status);
            err += Box("Error: no known VMs. (check for corrupt jvm.cfg file)");
        }
        EXPECT_EQ(JpifTrace({rig.runtime}) + "JRE path is " + rig.runtime + "\n" +
                      CfgTrace(c.trace),
                  MaskTimings(result.out));
        EXPECT_EQ(err, result.err);
    }
}

// The runtime is laid out by hand because MakeRuntimeHome always writes a jvm.cfg. On Linux a
// directory can be opened for reading and fails only when it is read, so the second round checks
// that it is reported like a missing file.
TEST(PosixJvmCfg, FileThatCannotBeOpenedEndsTheLaunch) {
    for (bool directory : {false, true}) {
        SCOPED_TRACE(directory ? "jvm.cfg is a directory" : "no jvm.cfg");
        std::string dir = Real(NewTestDir("nocfg"));
        MakeDir(dir + "/bin");
        std::string tool = InstallLauncher(dir + "/bin");
        MakeDir(dir + "/rt");
        MakeDir(dir + "/rt/lib");
        // The link makes rt count as a runtime; without it the search itself would fail with
        // status 2 and jvm.cfg would never be tried.
        Symlink(JdkHome() + "/lib/libjava.so", dir + "/rt/lib/libjava.so");
        if (directory) MakeDir(dir + "/rt/lib/jvm.cfg");
        WriteJpif(dir + "/bin/tool.jpif", {dir + "/rt"});
        ProcessResult result = Launch({tool, {}, {}, dir});
        EXPECT_EQ(1, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ(Box("Error: could not open `" + dir + "/rt/lib/jvm.cfg'"), result.err);
    }
}

// ---- VM selection and library path -----------------------------------------

const char* const kSelectionCfg =
    "-client KNOWN\n"
    "-server KNOWN\n"
    "-hotspot ALIASED_TO -client\n"
    "-classic WARN\n"
    "-native ERROR\n"
    "-chain1 ALIASED_TO -chain2\n"
    "-chain2 ALIASED_TO -server\n"
    "-chainwarn ALIASED_TO -classic\n"
    "-chainerr ALIASED_TO -native\n"
    "-dangling ALIASED_TO -nothere\n"
    "-cyc1 ALIASED_TO -cyc2\n"
    "-cyc2 ALIASED_TO -cyc1\n"
    "-self ALIASED_TO -self\n"
    "-dup KNOWN\n"
    "-dup ERROR\n"
    "-last WARN";  // no line feed at the end

// A launch and the VM it must settle on. A case expects either a type, which ends in status 4, or
// a box, which ends in status 1; type may be nullptr only when box is set. The defaults let most
// rows stop after path.
struct SelectionCase {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    const char* type;  // the VM type whose library is probed, or nullptr
    const char* path;  // the path probed ($R: the runtime home); nullptr: $R/lib/<type>/libjvm.so
    const char* warning = "";  // on the standard error stream before the box ($C: jvm.cfg's path)
    const char* box = nullptr; // the box when the selection itself fails (status 1)
    // A case brings its own file when it depends on the first row, which is the default VM, or on
    // line endings or malformed rows.
    const char* cfg = kSelectionCfg;
};

// The last selecting text before the class decides, and only that one is looked up: "-classic"
// followed by "-server" gives no warning. Aliases are followed to their end, so "-chain1" goes
// through "-chain2" to "-server". Types from -XXaltjvm= and JDK_ALTERNATE_VM, and the default row,
// are taken as they are: "native" is an ERROR row, yet -XXaltjvm=native probes lib/native.
TEST(PosixVmSelection, ChoosesTheVmTypeAndProbesItsLibrary) {
    const std::vector<std::pair<std::string, std::string>> none;
    const std::vector<SelectionCase> cases = {
        {"nothing selects: the first entry", {}, none, "client", nullptr},
        {"a VM name", {"-server"}, none, "server", nullptr},
        {"a VM name after -J", {"-J-server"}, none, "server", nullptr},
        {"names are case-sensitive", {"-Server"}, none, "client", nullptr},
        {"other options do not stop the examining", {"-verbose", "-Dx=1", "-server"}, none,
         "server", nullptr},
        {"the last selecting text decides", {"-server", "-client"}, none, "client", nullptr},
        {"a later -XXaltjvm= wins over a name", {"-client", "-XXaltjvm=fast"}, none, "fast",
         nullptr},
        {"a later name wins over -XXaltjvm=", {"-XXaltjvm=fast", "-client"}, none, "client",
         nullptr},
        {"-J-XXaltjvm= like -XXaltjvm=", {"-J-XXaltjvm=fast"}, none, "fast", nullptr},
        {"a -XXaltjvm= type is not looked up", {"-XXaltjvm=native"}, none, "native", nullptr},
        {"an empty -XXaltjvm= type", {"-XXaltjvm="}, none, "", "$R/lib//libjvm.so"},
        {"an absolute type is a directory", {"-XXaltjvm=/opt/vms/fast"}, none, "/opt/vms/fast",
         "/opt/vms/fast/libjvm.so"},
        {"a relative type with a slash is a directory", {"-XXaltjvm=vms/fast"}, none, "vms/fast",
         "vms/fast/libjvm.so"},
        {"a type with a backslash is a directory", {"-XXaltjvm=vms\\fast"}, none, "vms\\fast",
         "vms\\fast/libjvm.so"},
        {"JDK_ALTERNATE_VM when nothing selects", {}, {{"JDK_ALTERNATE_VM", "server"}}, "server",
         nullptr},
        {"JDK_ALTERNATE_VM is not looked up", {}, {{"JDK_ALTERNATE_VM", "native"}}, "native",
         nullptr},
        {"JDK_ALTERNATE_VM set but empty", {}, {{"JDK_ALTERNATE_VM", ""}}, "", "$R/lib//libjvm.so"},
        {"a VM name wins over JDK_ALTERNATE_VM", {"-client"}, {{"JDK_ALTERNATE_VM", "server"}},
         "client", nullptr},
        {"a class path value is not examined", {"-cp", "-server", "Main"}, none, "client", nullptr},
        {"-classpath like -cp", {"-classpath", "-server", "-server"}, none, "server", nullptr},
        {"a -cp at the end", {"-server", "-cp"}, none, "server", nullptr},
        {"texts after the class are not examined", {"Main", "-server"}, none, "client", nullptr},
        {"an alias", {"-hotspot"}, none, "client", nullptr},
        {"an alias in a file with carriage returns", {"-hotspot"}, none, "client", nullptr, "",
         nullptr, "-server KNOWN\r\n-client KNOWN\r\n-hotspot ALIASED_TO -client\r\n"},
        {"a chain of aliases", {"-chain1"}, none, "server", nullptr},
        {"a WARN entry hands over to the default", {"-classic"}, none, "client", nullptr,
         "Warning: classic VM not supported; client VM will be used\n"},
        {"a WARN entry at the end of a chain", {"-chainwarn"}, none, "client", nullptr,
         "Warning: classic VM not supported; client VM will be used\n"},
        {"a WARN entry on a last line without line feed", {"-last"}, none, "client", nullptr,
         "Warning: last VM not supported; client VM will be used\n"},
        {"a WARN entry followed by another selection", {"-classic", "-server"}, none, "server",
         nullptr},
        {"an ERROR entry", {"-native"}, none, nullptr, nullptr, "", "Error: native VM not supported"},
        {"an ERROR entry at the end of a chain", {"-chainerr"}, none, nullptr, nullptr, "",
         "Error: native VM not supported"},
        {"an alias naming no entry", {"-dangling"}, none, nullptr, nullptr, "",
         "Error: Unable to resolve VM alias -nothere"},
        {"two aliases naming each other", {"-cyc1"}, none, nullptr, nullptr, "",
         "Error: Unable to resolve VM alias -cyc1"},
        {"the other way round", {"-cyc2"}, none, nullptr, nullptr, "",
         "Error: Unable to resolve VM alias -cyc2"},
        {"an alias naming itself", {"-self"}, none, nullptr, nullptr, "",
         "Error: Unable to resolve VM alias -self"},
        {"the first of two entries of one name", {"-dup"}, none, "dup", nullptr},
        {"a default WARN entry is used without warning", {}, none, "old", nullptr, "", nullptr,
         "-old WARN\n-server KNOWN\n"},
        {"a default ERROR entry is used without error", {}, none, "bad", nullptr, "", nullptr,
         "-bad ERROR\n-server KNOWN\n"},
        {"a default alias is not followed", {}, none, "al", nullptr, "", nullptr,
         "-al ALIASED_TO -server\n-server KNOWN\n"},
        {"a WARN entry hands over to an ERROR default", {"-classic"}, none, "bad", nullptr,
         "Warning: classic VM not supported; bad VM will be used\n", nullptr,
         "-bad ERROR\n-classic WARN\n"},
        {"-J alone selects the entry with an empty name", {"-J"}, none, "", "$R/lib//libjvm.so",
         "Warning: no leading - on line 2 of `$C'\n", nullptr, "-client KNOWN\n KNOWN\n"},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // No VM types are passed, so the runtime has no library and every choice that succeeds
        // shows in the status 4 message.
        Rig rig = NewRig("select", c.cfg);
        ProcessResult result = Launch({rig.tool, c.args, c.env, rig.dir});
        std::string warnings = FillMarks(c.warning, {{"$C", rig.cfgPath}});
        // Warnings about the VM choice belong on the standard error; without a trace the standard
        // output stays empty.
        EXPECT_EQ("", result.out);
        if (c.box != nullptr) {
            EXPECT_EQ(1, result.status);
            // A warning made while jvm.cfg was read would come before the box, since the selection
            // starts after that.
            EXPECT_EQ(warnings + Box(c.box), result.err);
        } else {
            std::string type = c.type;
            // The type is joined in before "$R" is filled. A path the case gives without "$R",
            // such as "vms/fast/libjvm.so", stays relative and is expected just so in the message.
            std::string path =
                FillMarks(c.path != nullptr ? c.path : "$R/lib/" + type + "/libjvm.so", {{"$R", rig.runtime}});
            EXPECT_EQ(4, result.status);
            EXPECT_EQ(warnings + NoJvm(type, path), result.err);
        }
    }
}

struct VectorCase {
    const char* what;
    std::vector<std::string> rows;  // after the selector
    std::vector<std::string> args;
    std::vector<std::string> mainArgs;
    std::string err;
};

// Selecting texts ahead of the class are used up and must not reach the VM or the application; the
// same texts after the class belong to the application. In the second case "-client" stands both
// as a row before app.Main and as a user's text after it, and only the second one is passed on.
TEST(PosixVmSelection, SelectingTextsLeaveTheArguments) {
    const std::string appJar = JavaFixture("app.jar");
    const std::vector<VectorCase> cases = {
        {"every selecting text before the class",
         {},
         {"-server", "-J-client", "-XXaltjvm=server", "-J-XXaltjvm=client", "-cp", appJar,
          "app.Main", "-server", "-client"},
         {"-server", "-client"},
         ""},
        {"selecting rows ahead of the class, the user's texts after it",
         {"-client", "-cp", appJar, "-server", "app.Main"},
         {"-client", "-XXaltjvm=x"},
         {"-client", "-XXaltjvm=x"},
         ""},
        {"a WARN entry runs the default VM", {"-classic"}, {"-cp", appJar, "app.Main", "a"}, {"a"},
         "Warning: classic VM not supported; client VM will be used\n"},
        {"an alias", {"-hotspot", "-cp", appJar, "app.Main"}, {}, {}, ""},
        {"a type that is a directory", {"-XXaltjvm=" + JdkHome() + "/lib/server"},
         {"-cp", appJar, "app.Main", "y"}, {"y"}, ""},
    };
    for (const VectorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both types are linked to a real library, so whichever the case selects can start and run
        // app.Main.
        Rig rig = NewRig("vector",
                         "-client KNOWN\n-server KNOWN\n-hotspot ALIASED_TO -client\n-classic WARN\n",
                         {"client", "server"});
        std::vector<std::string> rows = {rig.runtime};
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        // Replaces the jpif that NewRig wrote, with the runtime still in the first row.
        WriteJpif(rig.dir + "/bin/tool.jpif", rows);
        ProcessResult result = Launch({rig.tool, c.args, {}, rig.dir});
        EXPECT_EQ(0, result.status);
        // The brackets, the count and the command line all come from mainArgs, so a selecting text
        // left in, or an argument lost, shows up in more than one place.
        EXPECT_EQ(AppOutput(c.mainArgs, appJar, "app.Main"), result.out);
        EXPECT_EQ(c.err, result.err);
    }
}

TEST(PosixVmSelection, TraceShowsTheLibraryPathOfTheChosenVm) {
    Rig rig = NewRig("jvmpath", "-client KNOWN\n-server KNOWN\n", {"client", "server"});
    // "-server" is not the first jvm.cfg row, so the library path shows that the selection was
    // followed and not the default.
    WriteJpif(rig.dir + "/bin/tool.jpif", {rig.runtime, "-server", "-cp"});
    ProcessResult result = Launch({rig.tool, {}, {}, rig.dir, "", true});
    // "-cp" without its value ends the launch once the VM library is loaded.
    EXPECT_EQ(1, result.status);
    // The comparison below takes 39 characters beyond this text: the length of the first usage
    // line with "tool" as the program name, its line feed included. Another launcher name would
    // change that number.
    std::string expected = JpifTrace({rig.runtime, "-server", "-cp"}) + "JRE path is " +
                           rig.runtime + "\n" + CfgTrace({{0, "-client"}, {1, "-server"}}) +
                           "JVM path is " + rig.runtime + "/lib/server/libjvm.so\n" +
                           "N micro seconds to LoadJavaVM\n";
    // The usage text that follows is the help output's own matter.
    EXPECT_EQ(expected + "Usage: tool [-options] class [args...]\n",
              MaskTimings(result.out).substr(0, expected.size() + 39));
    // The usage text goes to the standard output, so the box stands alone here.
    EXPECT_EQ(Box("-cp requires class path specification"), result.err);
}

}  // namespace
