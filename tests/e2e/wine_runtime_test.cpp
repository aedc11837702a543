// launcher.exe under Wine: finding the JRE home (launcher home, selector
// path, the real registry), reading jvm.cfg in text mode, choosing the VM
// type and probing the VM library path. Most cases lay out runtime homes
// without any jvm.dll, so the launch ends with the status 4 box, which names
// the VM type and the probed path (and so the JRE home that was found).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <sstream>

#include "wine_launch.h"

namespace {

// The key with its hive, as the registry helpers take it. The launcher's own messages name the key
// without the hive, so the expected texts below spell the path out again instead of being built
// from this constant.
const char kKey[] = "HKLM\\Software\\JavaSoft\\Java Runtime Environment";
const char kNoJre[] = "Error: could not find Java 2 Runtime Environment.";
// This and the other stderr texts end in a bare line feed. The tests pass the finished text
// through Crlf before comparing, so a new constant must not contain CR LF itself. Box texts such
// as kNoJre have no line end and are compared as they stand.
const char kNoKey[] =
    "Error opening registry key 'Software\\JavaSoft\\Java Runtime Environment'\n";
// Closes the stderr output of every failed registry lookup: the tests append it to the specific
// registry message, and the status 2 box follows. A selector path that lacks the DLL has its own
// message with the full path and does not print this one.
const char kNoJavaDll[] = "Error: could not find java.dll\n";
const char kBadCurrentVersion[] =
    "Failed reading value of registry key:\n"
    "\tSoftware\\JavaSoft\\Java Runtime Environment\\CurrentVersion\n";
const char kBadJavaHome[] =
    "Failed reading value of registry key:\n"
    "\tSoftware\\JavaSoft\\Java Runtime Environment\\1.4\\JavaHome\n";
// One row for each kind of entry the selection tests need: two usable types, an alias, a type that
// falls back with a warning and one that is refused. The order matters, because entry 0, here
// -client, is the type taken when nothing else selects one.
const char kDefaultCfg[] =
    "-client KNOWN\r\n-server KNOWN\r\n-hotspot ALIASED_TO -client\r\n-classic WARN\r\n"
    "-native ERROR\r\n";

std::string HasValue(const std::string& value) {
    return "Registry key 'Software\\JavaSoft\\Java Runtime Environment\\CurrentVersion'\n"
           "has value '" + value + "', but '1.4' is required.\n";
}

// A runtime home that has no VM library: its launch ends with status 4.
std::string MakeHomeWithoutVm(const std::string& dir, const std::string& cfg = "-client KNOWN\r\n") {
    return MakeWinRuntimeHome(dir, cfg, {});
}

// The type is written without the leading dash of its jvm.cfg row, so -client appears as client.
// The opening quote is a backtick and the closing one an apostrophe, and the comparison covers
// both.
std::string NoJvmBox(const std::string& type, const std::string& path) {
    return "Error: no `" + type + "' JVM at `" + path + "'.";
}

// Takes the Unix path of the home and gives the path the launcher prints. It fits the type client
// only; tests that select other types spell out the path themselves.
std::string ClientPath(const std::string& homeUnix) {
    return WinePath(homeUnix) + "\\bin\\client\\jvm.dll";
}

// Stores a registry value byte-exact (no terminator added) under HKLM.
void RegSet(const std::string& subkey, const std::string& name, const std::string& type,
            const std::string& bytes) {
    WineSpec s;
    s.program = RegSetTool();
    // The bytes travel as hex so that the stored length is exactly that of the string passed in,
    // with nothing added or lost on the command line. This is what lets the registry cases store a
    // REG_SZ value without its terminating zero.
    s.args = {subkey, name, type, Hex(bytes)};
    s.relay = false;
    s.speaksWhenItFails = true;
    WineResult r = RunWine(s);
    // A fatal assertion is possible here because the function returns void. It leaves only this
    // helper: the calling case still goes on to its launch, so a failed write can be followed by
    // further failures from the same case.
    ASSERT_EQ(0, r.status) << r.out << r.err;
}


// Replaces every "<D>" by the Windows path of dir, "<D/>" by the same with
// forward slashes.
std::string Expand(const std::string& text, const std::string& dir) {
    // Both spellings come from one WinePath call, so they differ in the slashes alone. If dir were
    // Z:\t, "<D>\sel" would become Z:\t\sel and "<D/>/sel" would become Z:/t/sel, which holds no
    // backslash at all and so does not count as a selector path. Text without a mark, such as 1.4,
    // can be passed too.
    std::string win = WinePath(dir), fwd = win;
    for (char& ch : fwd)
        if (ch == '\\') ch = '/';
    return FillMarks(text, {{"<D/>", fwd}, {"<D>", win}});
}

}  // namespace

// ---- Where the JRE home comes from -------------------------------------------

// The launcher home (its bin directory's parent, itself or its jre
// subdirectory) first; then the selector, only when it holds a backslash;
// else the registry. A selector path without bin\java.dll ends the search
// without the registry.
TEST(WineJreLocation, LauncherHomeThenSelectorPathElseRegistry) {
    // The found field decides the whole expectation. When it is empty the launch must end with
    // status 2 and the "could not find" box; otherwise with status 4 and a box whose path lies in
    // that home. Since each home has its own directory name, the path in the box proves which
    // source won.
    struct Case {
        std::string label;
        std::vector<std::string> homes;  // runtimes laid out (relative to the test dir)
        std::vector<std::string> bareDirs;
        std::string selector;  // jpif row 1, <D> = the test dir
        std::string registered;  // "" = no registry record
        std::string found;       // the home the box names; "" = none found
        std::string err;
    };
    // Most rows offer a competing source as well, so that a wrong order of search shows up as
    // another path in the box. In the row "launcher home before its jre", for example, both app
    // and app/jre are complete homes and the registry is filled too, yet only app may be named.
    // The two rows with forward slashes differ just in the registry record: with it the registry's
    // home is found, without it the lookup fails although sel exists.
    const std::vector<Case> cases = {
        {"launcher home wins over selector and registry", {"app", "sel", "reg"}, {},
         "<D>\\sel", "reg", "app", ""},
        {"launcher home before its jre", {"app", "app/jre"}, {}, "1.4", "reg", "app", ""},
        {"jre subdirectory of the launcher home", {"app/jre", "reg"}, {}, "1.4", "reg", "app/jre",
         ""},
        {"selector path before the registry", {"sel", "reg"}, {}, "<D>\\sel", "reg", "sel", ""},
        {"selector path with blanks", {"my jre"}, {}, "<D>\\my jre", "", "my jre", ""},
        {"selector with forward slashes only goes to the registry", {"sel", "reg"}, {},
         "<D/>/sel", "reg", "reg", ""},
        {"selector with forward slashes and no registry", {"sel"}, {}, "<D/>/sel", "", "",
         std::string(kNoKey) + kNoJavaDll},
        {"version selector goes to the registry", {"reg"}, {}, "1.4", "reg", "reg", ""},
        {"selector path without bin\\java.dll: registry not tried", {"reg"}, {"empty"},
         "<D>\\empty", "reg", "", "Error: could not find <D>\\empty\\bin\\java.dll\n"},
        {"selector path that does not exist", {"reg"}, {}, "<D>\\none", "reg", "",
         "Error: could not find <D>\\none\\bin\\java.dll\n"},
        {"launcher home without java.dll is passed over", {"reg"}, {"app/lib"}, "1.4", "reg",
         "reg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("locate");
        // The launcher sits in app/bin, which makes app its launcher home. The homes sel and reg
        // lie beside app, out of reach of that first step, so they can be found only through the
        // selector or the registry.
        std::string tool = InstallWinLauncher(dir + "/app/bin");
        for (const std::string& home : c.homes) MakeHomeWithoutVm(dir + "/" + home);
        for (const std::string& d : c.bareDirs) MakeDirs(dir + "/" + d);
        WriteWinJpif(dir + "/app/bin/tool.jpif", {Expand(c.selector, dir), "app.Main"});
        // The registry outlives a single case, unlike the new directory. Without this call a
        // record left by the previous row would satisfy a row that expects no registration. The
        // call after the loop does the same for whatever test runs next.
        ClearRegisteredRuntime();
        if (!c.registered.empty()) RegisterRuntime("1.4", WinePath(dir + "/" + c.registered));

        WineResult result = WinLaunch({tool, {}, {}, dir});
        EXPECT_EQ("", result.out);
        // The marks are filled before the line ends are converted, and the directory is the one
        // made for this case, so the expected text can only be completed here and not in the
        // table.
        EXPECT_EQ(Crlf(Expand(c.err, dir)), result.err);
        if (c.found.empty()) {
            EXPECT_EQ(2, result.status);
            HasOnlyBox(result, kNoJre);
        } else {
            EXPECT_EQ(4, result.status);
            HasOnlyBox(result, NoJvmBox("client", ClientPath(dir + "/" + c.found)));
        }
    }
    ClearRegisteredRuntime();
}

// An executable in a drive's root directory has no launcher home: a
// runtime laid out in that root is not found, the registry's is.
TEST(WineJreLocation, ExecutableInADriveRootHasNoLauncherHome) {
    std::string dir = NewWinTestDir("root");
    // This directory becomes the root of drive Y:. The registered runtime is put beside it in reg,
    // not below it, so its path cannot be mistaken for one on Y:.
    std::string drive = dir + "/drive";
    InstallWinLauncher(drive);
    MakeHomeWithoutVm(drive);  // Y:\bin\java.dll, Y:\lib\<arch>\jvm.cfg
    WriteWinJpif(drive + "/tool.jpif", {"1.4", "app.Main"});
    std::string reg = MakeHomeWithoutVm(dir + "/reg");
    // Wine maps drive letters through symbolic links in the prefix's dosdevices directory, named
    // by the lower-case letter and a colon. A link left by an interrupted run would make creating
    // the new one fail, hence the unlink first.
    std::string link = WinePrefix() + "/dosdevices/y:";
    unlink(link.c_str());
    Symlink(drive, link);
    struct Case {
        std::string label;
        bool registered;
        int status;
        std::string err, box;
    };
    const std::vector<Case> cases = {
        {"registry", true, 4, "", NoJvmBox("client", ClientPath(reg))},
        {"no registry", false, 2, std::string(kNoKey) + kNoJavaDll, kNoJre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearRegisteredRuntime();
        if (c.registered) RegisterRuntime("1.4", WinePath(reg));
        // The launcher must be started by its Y: path. Through the Unix path's ordinary mapping
        // the same file would lie in a subdirectory with a parent, and the root case would not be
        // exercised.
        WineResult result = WinLaunch({"Y:\\tool.exe", {}, {}, drive});
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ(Crlf(c.err), result.err);
        HasOnlyBox(result, c.box);
    }
    // The prefix is shared, so the mapping is removed again; otherwise later tests would run with
    // an extra drive pointing into this test's directory.
    unlink(link.c_str());
    ClearRegisteredRuntime();
}

// ---- The registry record -------------------------------------------------------

TEST(WineJreLocation, RegistryRecordFailuresAreReportedInOrderBeforeTheBox) {
    // A REG_SZ value is stored with its terminating zero, so 259 characters take 260 bytes and 258
    // take 259. The two strings stand on either side of the limit: the 260-byte value counts as
    // unreadable, while the 259-byte one is read and then rejected only because it is not 1.4.
    const std::string v259(259, 'v'), v258(258, 'v');
    struct Case {
        std::string label;
        // Runs after the registry has been cleared and is the only thing that fills it. Its
        // argument is a complete runtime home, so a row that expects an error fails because of the
        // record and not because of the directory behind it.
        std::function<void(const std::string& home)> setUp;  // home: Windows path of a runtime
        std::string err;  // "" = the registry's home is found
    };
    const std::string sub = std::string(kKey) + "\\1.4";
    // The rows follow the order of the lookup: open the key, read CurrentVersion, compare it with
    // 1.4, open the 1.4 subkey, read JavaHome. Each row breaks one step and leaves the earlier
    // ones intact, so just that step's message may appear. The comparison is exact: 1.4.2, 1.5, a
    // trailing blank and the empty string are all refused, and the message quotes the value as it
    // was read. Several lambdas capture the locals above by reference, so those must be declared
    // before the table and outlive it.
    const std::vector<Case> cases = {
        {"key missing", [](const std::string&) {}, kNoKey},
        {"CurrentVersion missing",
         [](const std::string&) { LauncherRegAdd(kKey, "Other", "REG_SZ", "1.4"); }, kBadCurrentVersion},
        {"CurrentVersion REG_EXPAND_SZ",
         [](const std::string&) { LauncherRegAdd(kKey, "CurrentVersion", "REG_EXPAND_SZ", "1.4"); },
         kBadCurrentVersion},
        {"CurrentVersion REG_DWORD",
         [](const std::string&) { LauncherRegAdd(kKey, "CurrentVersion", "REG_DWORD", "14"); },
         kBadCurrentVersion},
        {"CurrentVersion of 260 bytes",
         [&](const std::string&) { LauncherRegAdd(kKey, "CurrentVersion", "REG_SZ", v259); },
         kBadCurrentVersion},
        {"CurrentVersion of 259 bytes is read",
         [&](const std::string&) { LauncherRegAdd(kKey, "CurrentVersion", "REG_SZ", v258); },
         HasValue(v258)},
        {"CurrentVersion 1.4.2",
         [](const std::string& home) { RegisterRuntime("1.4.2", home); }, HasValue("1.4.2")},
        {"CurrentVersion 1.5", [](const std::string& home) { RegisterRuntime("1.5", home); },
         HasValue("1.5")},
        {"CurrentVersion with a trailing blank",
         [](const std::string& home) { RegisterRuntime("1.4 ", home); }, HasValue("1.4 ")},
        {"CurrentVersion empty",
         [](const std::string&) { LauncherRegAdd(kKey, "CurrentVersion", "REG_SZ", ""); },
         HasValue("")},
        {"subkey missing",
         [](const std::string&) { LauncherRegAdd(kKey, "CurrentVersion", "REG_SZ", "1.4"); },
         "Error opening registry key 'Software\\JavaSoft\\Java Runtime Environment\\1.4'\n"},
        {"JavaHome missing",
         [&](const std::string&) {
             LauncherRegAdd(kKey, "CurrentVersion", "REG_SZ", "1.4");
             // Some value has to be written so that the 1.4 subkey exists. Without this line the
             // lookup would stop one step earlier and the row would repeat "subkey missing".
             LauncherRegAdd(sub, "MicroVersion", "REG_SZ", "2");
         },
         kBadJavaHome},
        {"JavaHome REG_EXPAND_SZ",
         [&](const std::string& home) {
             LauncherRegAdd(kKey, "CurrentVersion", "REG_SZ", "1.4");
             LauncherRegAdd(sub, "JavaHome", "REG_EXPAND_SZ", home);
         },
         kBadJavaHome},
        {"JavaHome of 260 bytes",
         [&](const std::string&) {
             LauncherRegAdd(kKey, "CurrentVersion", "REG_SZ", "1.4");
             // Three characters for the drive and 256 letters make 259, and the terminating zero
             // brings the stored size to 260 bytes, the same size at which CurrentVersion is
             // refused.
             LauncherRegAdd(sub, "JavaHome", "REG_SZ", "C:\\" + std::string(256, 'j'));
         },
         kBadJavaHome},
        {"JavaHome stored without terminating zero",
         [&](const std::string& home) {
             LauncherRegAdd(kKey, "CurrentVersion", "REG_SZ", "1.4");
             // The value holds the path's bytes and nothing after them, so the launcher has to end
             // the string itself. The box must then show exactly this home with
             // \bin\client\jvm.dll appended; stray bytes after the path would change the text.
             RegSet(sub, "JavaHome", "sz", home);
         },
         ""},
        {"CurrentVersion and JavaHome stored without terminating zero",
         [&](const std::string& home) {
             RegSet(std::string(kKey), "CurrentVersion", "sz", "1.4");
             RegSet(sub, "JavaHome", "sz", home);
         },
         ""},
        {"JavaHome REG_SZ stored with its zero", [](const std::string& home) {
             RegisterRuntime("1.4", home);
         }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("registry");
        // The launcher home is the test directory itself, which has no bin\java.dll and no jre
        // subdirectory, and the selector 1.4 holds no backslash. Both earlier sources are thus
        // ruled out and each case really reaches the registry.
        std::string tool = InstallWinLauncher(dir + "/bin");
        std::string home = MakeHomeWithoutVm(dir + "/reg");
        WriteWinJpif(dir + "/bin/tool.jpif", {"1.4", "app.Main"});
        ClearRegisteredRuntime();
        c.setUp(WinePath(home));

        WineResult result = WinLaunch({tool, {}, {}, dir});
        EXPECT_EQ("", result.out);
        if (c.err.empty()) {
            EXPECT_EQ(4, result.status);
            EXPECT_EQ("", result.err);
            HasOnlyBox(result, NoJvmBox("client", ClientPath(home)));
        } else {
            EXPECT_EQ(2, result.status);
            EXPECT_EQ(Crlf(c.err + kNoJavaDll), result.err);
            HasOnlyBox(result, kNoJre);
            // Comparing stderr and the box separately would not show which came first. The event
            // list keeps stderr lines and boxes in one sequence, so it proves that the registry
            // message comes first, then the java.dll line, then the box. Its entries carry no line
            // ends, which is why the expected text is split with Lines.
            std::vector<std::string> events;
            for (const std::string& line : Lines(c.err + kNoJavaDll)) events.push_back(line);
            events.push_back(std::string("BOX:") + kNoJre);
            EXPECT_EQ(events, result.errEvents);
        }
    }
    ClearRegisteredRuntime();
}

// A registered JavaHome is accepted even if it has no bin\java.dll or does not exist. The launch
// therefore gets past the search and fails only when jvm.cfg cannot be opened, with status 1 and
// nothing on stderr. A selector path in the same condition ends with status 2 instead, because
// that one is checked for the DLL.
TEST(WineJreLocation, RegisteredJavaHomeIsTakenWithoutProbing) {
    struct Case {
        std::string label;
        bool makeDir;
    };
    for (const Case& c : std::vector<Case>{{"empty directory", true}, {"missing directory", false}}) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("javahome");
        std::string tool = InstallWinLauncher(dir + "/bin");
        WriteWinJpif(dir + "/bin/tool.jpif", {"1.4", "app.Main"});
        if (c.makeDir) MakeDirs(dir + "/nojre");
        ClearRegisteredRuntime();
        RegisterRuntime("1.4", WinePath(dir + "/nojre"));
        WineResult result = WinLaunch({tool, {}, {}, dir});
        EXPECT_EQ(1, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ("", result.err);
        HasOnlyBox(result, "Error: could not open `" + WinVmConfigPath(WinePath(dir + "/nojre")) +
                               "'");
    }
    ClearRegisteredRuntime();
}

// Each launcher reads the registry view of its own process: in a win64
// prefix the 64-bit launcher finds the runtime registered in the 64-bit
// view and the 32-bit launcher the one in the 32-bit view, and neither finds
// the other's. Both runtime homes hold the jvm.cfg of either architecture.
TEST(WineJreLocation, EachLauncherReadsTheRegistryViewOfItsOwnArchitecture) {
    // GTEST_SKIP returns from the test, so neither the build directory nor the registry is touched
    // when the prefix or the 32-bit build does not allow the comparison.
    if (WineRigArch() != "win64")
        GTEST_SKIP() << "a win32 prefix has a single registry view; the views are tested in the "
                        "win64 runs";
    if (!WinBuildGiven("win32")) GTEST_SKIP() << "no 32-bit Windows build was given";
    struct Case {
        std::string label;
        std::string launcherArch;  // the launcher run: win32 or win64
        // The home behind each view has the view's own name, so the path in the box tells which
        // view was read. The rows with a single view also run the other launcher, which must
        // report the key itself as missing.
        bool registered32, registered64;  // a runtime in that view: "view32", "view64"
        std::string found;  // the home the box names; "" = none found
    };
    const std::vector<Case> cases = {
        {"both views: the 64-bit launcher takes the 64-bit one", "win64", true, true, "view64"},
        {"both views: the 32-bit launcher takes the 32-bit one", "win32", true, true, "view32"},
        {"64-bit view only: the 64-bit launcher finds it", "win64", false, true, "view64"},
        {"64-bit view only: the 32-bit launcher finds none", "win32", false, true, ""},
        {"32-bit view only: the 32-bit launcher finds it", "win32", true, false, "view32"},
        {"32-bit view only: the 64-bit launcher finds none", "win64", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("views");
        MakeDirs(dir + "/bin");
        std::string tool = dir + "/bin/tool.exe";
        // The executable is taken from the build directory of the architecture in the table, since
        // here the case decides which launcher runs. Launcher and selector file share the base
        // name tool.
        CopyFile(WinBuildDir(c.launcherArch) + "/" + WinLauncherVariant() + ".exe", tool, 0755);
        WriteWinJpif(dir + "/bin/tool.jpif", {"1.4", "app.Main"});
        for (std::string view : {"view32", "view64"}) {
            std::string home = MakeHomeWithoutVm(dir + "/" + view);
            // Each home gets a jvm.cfg for both architectures. If a launcher read the wrong view,
            // it would still reach the status 4 box and name the wrong home, rather than stopping
            // at a missing configuration with status 1, which would hide the cause.
            for (std::string arch : {"i386", "amd64"}) {
                MakeDirs(home + "/lib/" + arch);
                WriteFile(home + "/lib/" + arch + "/jvm.cfg", "-client KNOWN\r\n");
            }
        }
        // Both views have to be empty after this call: the first two rows register in both, and
        // the rows after them expect one view to hold nothing.
        ClearRegisteredRuntime();
        if (c.registered32) RegisterRuntime("1.4", WinePath(dir + "/view32"), WineRegView::k32);
        if (c.registered64) RegisterRuntime("1.4", WinePath(dir + "/view64"), WineRegView::k64);

        WineResult result = WinLaunch({tool, {}, {}, dir});
        EXPECT_EQ("", result.out);
        if (c.found.empty()) {
            EXPECT_EQ(2, result.status);
            EXPECT_EQ(Crlf(std::string(kNoKey) + kNoJavaDll), result.err);
            HasOnlyBox(result, kNoJre);
        } else {
            EXPECT_EQ(4, result.status);
            EXPECT_EQ("", result.err);
            HasOnlyBox(result, NoJvmBox("client", ClientPath(dir + "/" + c.found)));
        }
    }
    ClearRegisteredRuntime();
}

// Trace mode: the registry's version line (with the MicroVersion warning
// when that value cannot be read), the JRE path and the jvm.cfg rows.
TEST(WineJreLocation, TraceShowsVersionJrePathAndJvmCfgRows) {
    struct Case {
        std::string label;
        // Called only when viaRegistry is set, after the runtime has been registered, with the 1.4
        // subkey to which it may add a value. A missing or unreadable MicroVersion is no error:
        // the version line then ends in "1.4." with nothing behind the dot, and the launch
        // continues.
        std::function<void(const std::string& sub)> micro;
        bool viaRegistry;
        std::string lines;  // between the java.cfg timing line and the JRE path
    };
    const std::vector<Case> cases = {
        {"MicroVersion missing", [](const std::string&) {}, true,
         "Warning: Can't read MicroVersion\nVersion major.minor.micro = 1.4.\n"},
        {"MicroVersion present",
         [](const std::string& sub) { LauncherRegAdd(sub, "MicroVersion", "REG_SZ", "2_05"); }, true,
         "Version major.minor.micro = 1.4.2_05\n"},
        {"MicroVersion REG_EXPAND_SZ",
         [](const std::string& sub) { LauncherRegAdd(sub, "MicroVersion", "REG_EXPAND_SZ", "2"); },
         true, "Warning: Can't read MicroVersion\nVersion major.minor.micro = 1.4.\n"},
        {"selector path: no version line", [](const std::string&) {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("trace");
        std::string tool = InstallWinLauncher(dir + "/bin");
        std::string home =
            MakeHomeWithoutVm(dir + "/reg", "# vms\r\n-client KNOWN\r\n-bogus\r\n-server KNOWN\r\n");
        std::string selector = c.viaRegistry ? "1.4" : WinePath(home);
        // The file holds the selector alone and no main class. That suffices, because the launch
        // stops at the absent VM library, and it keeps the java.cfg trace to a single row.
        WriteWinJpif(dir + "/bin/tool.jpif", {selector});
        ClearRegisteredRuntime();
        if (c.viaRegistry) {
            RegisterRuntime("1.4", WinePath(home));
            c.micro(std::string(kKey) + "\\1.4");
        }
        WineResult result = WinLaunch({tool, {}, {}, dir, true});
        EXPECT_EQ(4, result.status);
        // The whole of stdout is compared, so the order is checked too: java.cfg rows, their
        // timing, the version lines, the JRE path, the jvm.cfg rows and their timing. MaskTimes
        // puts T in place of the measured times, which differ from run to run.
        EXPECT_EQ(Crlf(std::string(kBanner) + "java.cfg[0] = ->" + selector + "<-\n" +
                       "T micro seconds to parse java.cfg\n" + c.lines + "JRE path is " +
                       WinePath(home) + "\n" +
                       "jvm.cfg[0] = ->-client<-\n"
                       "jvm.cfg[1] = ->-bogus<-\n"
                       "jvm.cfg[1] = ->-server<-\n"
                       "T micro seconds to parse jvm.cfg\n"),
                  MaskTimes(result.out));
        // The jvm.cfg warning belongs to stderr even in trace mode; only the trace rows go to
        // stdout. A MicroVersion warning, by contrast, is expected within the stdout text above.
        EXPECT_EQ(Crlf("Warning: missing VM type on line 3 of `" + WinVmConfigPath(WinePath(home)) +
                       "'\n"),
                  result.err);
        HasOnlyBox(result, NoJvmBox("client", ClientPath(home)));
    }
    ClearRegisteredRuntime();
}

// ---- jvm.cfg -----------------------------------------------------------------------

// Read in text mode: CR LF pairs lose the CR, 0x1A ends the file, only a
// line feed is removed from a line's end; the warnings carry the Windows
// path of the file and physical line numbers.
TEST(WineVmConfig, ReadInTextModeWithWarningsNamingTheWindowsPath) {
    struct Case {
        std::string label, cfg;
        std::vector<std::string> args;
        // A row is traced before it is judged, so rejected lines appear here too, with the index
        // that the next kept entry will use again.
        std::string rows;  // trace rows
        std::string err;   // <F> = the jvm.cfg path
        std::string type;
    };
    const std::vector<Case> cases = {
        {"CR LF rows", "-client KNOWN\r\n-server KNOWN\r\n-hotspot ALIASED_TO -server\r\n",
         {"-hotspot"},
         "jvm.cfg[0] = ->-client<-\njvm.cfg[1] = ->-server<-\njvm.cfg[2] = ->-hotspot<-\n", "",
         "server"},
        {"0x1A ends the file", "-client KNOWN\r\n\x1A-server KNOWN\r\n", {"-server"},
         "jvm.cfg[0] = ->-client<-\n", "", "client"},
        {"last line without line end keeps its last character", "-client KNOWN\r\n-classic WARN",
         {"-classic"}, "jvm.cfg[0] = ->-client<-\njvm.cfg[1] = ->-classic<-\n",
         "Warning: classic VM not supported; client VM will be used\n", "client"},
        {"alias on a last line without line end", "-client KNOWN\r\n-hotspot ALIASED_TO -client",
         {"-hotspot"}, "jvm.cfg[0] = ->-client<-\njvm.cfg[1] = ->-hotspot<-\n", "", "client"},
        {"warnings with line numbers",
         "-client KNOWN\r\n\r\nclient KNOWN\r\n# c\r\n-x\r\n-y warn\r\n-z ALIASED_TO\r\n-" +
             std::string(300, 'w') + " KNOWN\r\n-last KNOWN\r\n",
         {"-y"},
         "jvm.cfg[0] = ->-client<-\njvm.cfg[1] = -><-\njvm.cfg[1] = ->client<-\n"
         "jvm.cfg[2] = ->-x<-\njvm.cfg[2] = ->-y<-\njvm.cfg[3] = ->-z<-\njvm.cfg[3] = ->-" +
             std::string(300, 'w') + "<-\njvm.cfg[4] = ->-last<-\n",
         "Warning: no leading - on line 2 of `<F>'\n"
         "Warning: missing VM type on line 2 of `<F>'\n"
         "Warning: no leading - on line 3 of `<F>'\n"
         "Warning: missing VM type on line 5 of `<F>'\n"
         "Warning: unknown VM type on line 6 of `<F>'\n"
         "Warning: missing VM alias on line 7 of `<F>'\n",
         "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("jvmcfg");
        std::string tool = InstallWinLauncher(dir);
        std::string home = MakeHomeWithoutVm(dir + "/rt", c.cfg);
        // The home's path is the selector, so the registry plays no part. The rows that follow are
        // the options from the table, and the main class comes from the command line, behind them.
        std::vector<std::string> rows = {WinePath(home)};
        rows.insert(rows.end(), c.args.begin(), c.args.end());
        WriteWinJpif(dir + "/tool.jpif", rows);
        ClearRegisteredRuntime();
        WineResult result = WinLaunch({tool, {"app.Main"}, {}, dir, true});
        EXPECT_EQ(4, result.status);
        std::string rowTrace;
        // The java.cfg trace is derived from the rows really written, selector included, because
        // the home's path changes with each case.
        for (size_t i = 0; i < rows.size(); i++)
            rowTrace += "java.cfg[" + std::to_string(i) + "] = ->" + rows[i] + "<-\n";
        EXPECT_EQ(Crlf(kBanner + rowTrace + "T micro seconds to parse java.cfg\nJRE path is " +
                       WinePath(home) + "\n" + c.rows + "T micro seconds to parse jvm.cfg\n"),
                  MaskTimes(result.out));
        std::string err = FillMarks(c.err, {{"<F>", WinVmConfigPath(WinePath(home))}});
        EXPECT_EQ(Crlf(err), result.err);
        HasOnlyBox(result, NoJvmBox(c.type, WinePath(home) + "\\bin\\" + c.type + "\\jvm.dll"));
    }
}

TEST(WineVmConfig, UnreadableOrEmptyConfigurationEndsWithStatus1) {
    struct Case {
        std::string label;
        // Runs on a complete home that has already been laid out and spoils only its jvm.cfg.
        // Everything before that file is read therefore succeeds, and status 1 can be put down to
        // the configuration.
        std::function<void(const std::string& home)> setUp;
        std::string box;  // <F> = the jvm.cfg path
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::string& home) { unlink(WinVmConfigFile(home).c_str()); },
         "Error: could not open `<F>'"},
        {"a directory",
         [](const std::string& home) {
             // The file has to go first, since a directory cannot be created under the name of an
             // existing file. Opening the directory as a file must then give the same box as a
             // missing file.
             unlink(WinVmConfigFile(home).c_str());
             MakeDirs(WinVmConfigFile(home));
         },
         "Error: could not open `<F>'"},
        {"comments only",
         [](const std::string& home) { WriteFile(WinVmConfigFile(home), "# none\r\n#\r\n"); },
         "Error: no known VMs. (check for corrupt jvm.cfg file)"},
        {"empty", [](const std::string& home) { WriteFile(WinVmConfigFile(home), ""); },
         "Error: no known VMs. (check for corrupt jvm.cfg file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("badcfg");
        std::string tool = InstallWinLauncher(dir);
        std::string home = MakeHomeWithoutVm(dir + "/rt");
        c.setUp(home);
        WriteWinJpif(dir + "/tool.jpif", {WinePath(home), "app.Main"});
        ClearRegisteredRuntime();
        WineResult result = WinLaunch({tool, {}, {}, dir});
        EXPECT_EQ(1, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ("", result.err);
        std::string box = FillMarks(c.box, {{"<F>", WinVmConfigPath(WinePath(home))}});
        HasOnlyBox(result, box);
    }
}

// ---- VM selection and the library path ------------------------------------------

// No VM library exists, so each launch ends with the status 4 box naming
// the chosen type and the probed path (or with the selection's own box).
TEST(WineVmSelection, ChosenTypeAndProbedLibraryPath) {
    struct Case {
        std::string label;
        std::string cfg;  // "" = kDefaultCfg
        std::vector<std::string> args;
        // Variables for the launcher's environment. A pair with an empty text is different from no
        // pair: JDK_ALTERNATE_VM set to nothing selects the empty type, whereas without the
        // variable entry 0 is used.
        std::vector<std::pair<std::string, std::string>> env;
        int status;
        std::string box;  // <H> = JRE home, <D> = test dir
        std::string err;
    };
    // A selecting option before the main class beats JDK_ALTERNATE_VM, which beats entry 0; among
    // several options the last counts. Only names given as options are looked up in jvm.cfg, so
    // the variable may name an ERROR row and is still probed. Entry 0 as default is likewise taken
    // by name alone, whatever its kind. Aliases are followed step by step: -a to -b to -server
    // gives server, while a cycle ends with a box. A type with either slash is itself the
    // directory, and an empty type leaves two backslashes after bin.
    const std::vector<Case> cases = {
        {"default: entry 0", "", {"app.Main"}, {}, 4,
         "Error: no `client' JVM at `<H>\\bin\\client\\jvm.dll'.", ""},
        {"-server", "", {"-server", "app.Main"}, {}, 4,
         "Error: no `server' JVM at `<H>\\bin\\server\\jvm.dll'.", ""},
        {"-J-server", "", {"-J-server", "app.Main"}, {}, 4,
         "Error: no `server' JVM at `<H>\\bin\\server\\jvm.dll'.", ""},
        {"-Server is no VM name", "", {"-Server", "app.Main"}, {}, 4,
         "Error: no `client' JVM at `<H>\\bin\\client\\jvm.dll'.", ""},
        {"-server -client: the last wins", "", {"-server", "-client", "app.Main"}, {}, 4,
         "Error: no `client' JVM at `<H>\\bin\\client\\jvm.dll'.", ""},
        {"-client -XXaltjvm=fast", "", {"-client", "-XXaltjvm=fast", "app.Main"}, {}, 4,
         "Error: no `fast' JVM at `<H>\\bin\\fast\\jvm.dll'.", ""},
        {"-XXaltjvm=fast -client", "", {"-XXaltjvm=fast", "-client", "app.Main"}, {}, 4,
         "Error: no `client' JVM at `<H>\\bin\\client\\jvm.dll'.", ""},
        {"-J-XXaltjvm=fast", "", {"-J-XXaltjvm=fast", "app.Main"}, {}, 4,
         "Error: no `fast' JVM at `<H>\\bin\\fast\\jvm.dll'.", ""},
        {"-XXaltjvm= is the empty type", "", {"-XXaltjvm=", "app.Main"}, {}, 4,
         "Error: no `' JVM at `<H>\\bin\\\\jvm.dll'.", ""},
        {"type with a backslash is a directory", "", {"-XXaltjvm=<D>\\vms\\fast", "app.Main"}, {},
         4, "Error: no `<D>\\vms\\fast' JVM at `<D>\\vms\\fast\\jvm.dll'.", ""},
        {"type with forward slashes is a relative directory", "",
         {"-XXaltjvm=vms/fast", "app.Main"}, {}, 4,
         "Error: no `vms/fast' JVM at `vms/fast\\jvm.dll'.", ""},
        {"JDK_ALTERNATE_VM=server without a -server row", "-client KNOWN\r\n", {"app.Main"},
         {{"JDK_ALTERNATE_VM", "server"}}, 4,
         "Error: no `server' JVM at `<H>\\bin\\server\\jvm.dll'.", ""},
        {"JDK_ALTERNATE_VM naming an ERROR row is not looked up", "", {"app.Main"},
         {{"JDK_ALTERNATE_VM", "native"}}, 4,
         "Error: no `native' JVM at `<H>\\bin\\native\\jvm.dll'.", ""},
        {"JDK_ALTERNATE_VM empty", "", {"app.Main"}, {{"JDK_ALTERNATE_VM", ""}}, 4,
         "Error: no `' JVM at `<H>\\bin\\\\jvm.dll'.", ""},
        {"-client beats JDK_ALTERNATE_VM", "", {"-client", "app.Main"},
         {{"JDK_ALTERNATE_VM", "server"}}, 4,
         "Error: no `client' JVM at `<H>\\bin\\client\\jvm.dll'.", ""},
        {"-cp -server Main: -server is the class path", "", {"-cp", "-server", "app.Main"}, {}, 4,
         "Error: no `client' JVM at `<H>\\bin\\client\\jvm.dll'.", ""},
        {"Main -server: not examined", "", {"app.Main", "-server"}, {}, 4,
         "Error: no `client' JVM at `<H>\\bin\\client\\jvm.dll'.", ""},
        {"alias", "", {"-hotspot", "app.Main"}, {}, 4,
         "Error: no `client' JVM at `<H>\\bin\\client\\jvm.dll'.", ""},
        {"alias chain", "-client KNOWN\r\n-a ALIASED_TO -b\r\n-b ALIASED_TO -server\r\n-server KNOWN\r\n",
         {"-a", "app.Main"}, {}, 4, "Error: no `server' JVM at `<H>\\bin\\server\\jvm.dll'.", ""},
        {"WARN: the default is used after a warning", "", {"-classic", "app.Main"}, {}, 4,
         "Error: no `client' JVM at `<H>\\bin\\client\\jvm.dll'.",
         "Warning: classic VM not supported; client VM will be used\n"},
        {"alias chain ending in WARN", "-client KNOWN\r\n-a ALIASED_TO -old\r\n-old WARN\r\n",
         {"-a", "app.Main"}, {}, 4, "Error: no `client' JVM at `<H>\\bin\\client\\jvm.dll'.",
         "Warning: old VM not supported; client VM will be used\n"},
        {"ERROR", "", {"-native", "app.Main"}, {}, 1, "Error: native VM not supported", ""},
        {"alias chain ending in ERROR", "-client KNOWN\r\n-a ALIASED_TO -dead\r\n-dead ERROR\r\n",
         {"-a", "app.Main"}, {}, 1, "Error: dead VM not supported", ""},
        {"alias to nothing", "-client KNOWN\r\n-a ALIASED_TO -nowhere\r\n", {"-a", "app.Main"}, {},
         1, "Error: Unable to resolve VM alias -nowhere", ""},
        {"alias cycle", "-client KNOWN\r\n-a ALIASED_TO -b\r\n-b ALIASED_TO -a\r\n",
         {"-a", "app.Main"}, {}, 1, "Error: Unable to resolve VM alias -a", ""},
        {"alias to itself", "-client KNOWN\r\n-s ALIASED_TO -s\r\n", {"-s", "app.Main"}, {}, 1,
         "Error: Unable to resolve VM alias -s", ""},
        {"entry 0 WARN is the default silently", "-old WARN\r\n-client KNOWN\r\n", {"app.Main"}, {},
         4, "Error: no `old' JVM at `<H>\\bin\\old\\jvm.dll'.", ""},
        {"entry 0 ERROR is the default silently", "-dead ERROR\r\n", {"app.Main"}, {}, 4,
         "Error: no `dead' JVM at `<H>\\bin\\dead\\jvm.dll'.", ""},
        {"entry 0 alias is not followed as default", "-a ALIASED_TO -client\r\n-client KNOWN\r\n",
         {"app.Main"}, {}, 4, "Error: no `a' JVM at `<H>\\bin\\a\\jvm.dll'.", ""},
        {"WARN hands over to an ERROR default", "-dead ERROR\r\n-old WARN\r\n", {"-old", "app.Main"},
         {}, 4, "Error: no `dead' JVM at `<H>\\bin\\dead\\jvm.dll'.",
         "Warning: old VM not supported; dead VM will be used\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("select");
        std::string tool = InstallWinLauncher(dir);
        // An empty cfg field stands for the default table, so this test cannot express an empty
        // jvm.cfg; that case is covered by the test of unusable configurations.
        std::string home = MakeHomeWithoutVm(dir + "/rt", c.cfg.empty() ? kDefaultCfg : c.cfg);
        std::vector<std::string> rows = {WinePath(home)};
        for (const std::string& a : c.args) rows.push_back(Expand(a, dir));
        WriteWinJpif(dir + "/tool.jpif", rows);
        ClearRegisteredRuntime();
        WineResult result = WinLaunch({tool, {}, c.env, dir});
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ(Crlf(c.err), result.err);
        std::string box = FillMarks(Expand(c.box, dir), {{"<H>", WinePath(home)}});
        HasOnlyBox(result, box);
        if (!c.err.empty()) {
            // The last character, the line feed, is cut off because events hold lines without
            // their ends. This works for a single warning line, which is all the table has; a row
            // with two lines would need them split as in the registry test.
            EXPECT_EQ((std::vector<std::string>{c.err.substr(0, c.err.size() - 1), "BOX:" + box}),
                      result.errEvents);
        }
    }
}

// With the library in place the launch goes on: the selecting texts have
// left the vector, the rest reaches the VM and main unchanged.
TEST(WineVmSelection, SelectedLibraryIsLoadedAndSelectingTextsLeaveTheVector) {
    struct Case {
        std::string label;
        // The library is put in this one place only. If the launcher chose another type, it would
        // find nothing and end with status 4, so status 0 already shows that the right directory
        // was used.
        std::string vmDir;  // where the stub VM is put, relative to the test dir
        // These rows come before the user's arguments and may already name the main class. In the
        // first case they end with app.Main, so the user's -client is an argument of main and
        // selects nothing, and server stays chosen.
        std::vector<std::string> rows;  // after the selector
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        // Selecting options must be absent here, while -server taken as the value of -cp or
        // standing after the main class must survive. In the -cp case the list holds a second
        // java.class.path option, which follows the default one at index 0.
        std::vector<std::string> options;  // after the CLASSPATH entry
        std::string mainArgs;
    };
    const std::vector<Case> cases = {
        {"row -server, user -client after the class", "rt/bin/server", {"-server", "app.Main"},
         {"-client"}, {}, {"-Dsun.java.command=app.Main -client"}, "[-client]"},
        {"user options before the class are examined", "rt/bin/server", {},
         {"-client", "-J-server", "-Dx=1", "app.Main", "-server"}, {},
         {"-Dx=1", "-Dsun.java.command=app.Main -server"}, "[-server]"},
        {"-cp -server Main", "rt/bin/client", {"-cp", "-server", "app.Main"}, {}, {},
         {"-Djava.class.path=-server", "-Dsun.java.command=app.Main"}, ""},
        {"absolute type directory", "vms/fast", {"-XXaltjvm=<D>\\vms\\fast", "app.Main"}, {}, {},
         {"-Dsun.java.command=app.Main"}, ""},
        {"relative type directory", "vms/fast", {"-J-XXaltjvm=vms/fast", "app.Main"}, {"a"}, {},
         {"-Dsun.java.command=app.Main a"}, "[a]"},
        {"JDK_ALTERNATE_VM", "rt/bin/server", {"app.Main"}, {}, {{"JDK_ALTERNATE_VM", "server"}},
         {"-Dsun.java.command=app.Main"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = NewWinTestDir("loaded");
        std::string tool = InstallWinLauncher(dir);
        std::string home = MakeHomeWithoutVm(dir + "/rt", kDefaultCfg);
        MakeDirs(dir + "/" + c.vmDir);
        // The stub takes the name jvm.dll because that is the file the launcher probes in the
        // type's directory. The directory is made first, as the homes here are laid out without
        // any VM directory.
        CopyFile(StubVm(), dir + "/" + c.vmDir + "/jvm.dll", 0755);
        std::vector<std::string> rows = {WinePath(home)};
        for (const std::string& r : c.rows) rows.push_back(Expand(r, dir));
        WriteWinJpif(dir + "/tool.jpif", rows);
        ClearRegisteredRuntime();
        auto env = c.env;
        // The stub runs under Wine and so needs the Windows path of its log, while the checks
        // below read the same file by its Unix path.
        env.push_back({"STUBJVM_LOG", WinePath(dir + "/stub.log")});
        env.push_back({"STUBJVM_CLASSES", "app/Main"});
        // The last field is the directory the launch starts in. The row with the relative type
        // vms/fast depends on it, since that path is resolved from there and not from the JRE
        // home.
        WineResult result = WinLaunch({tool, c.args, env, dir});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ("", result.out);
        // This line comes from the stub and ends in a bare line feed, so it is compared without
        // Crlf, unlike the launcher's own messages. It also shows that the launch ran through to
        // the shutdown of the VM.
        EXPECT_EQ("stubjvm: DestroyJavaVM\n", result.err);
        EXPECT_TRUE(result.boxes.empty());
        std::vector<std::string> expected = {"option[0]=-Djava.class.path=."};
        // The present size of the list is the index of the next option: with the class path entry
        // at 0, the first text from the table becomes option[1] and the second option[2]. The
        // comparison therefore checks order and number as well as content.
        for (const std::string& o : c.options)
            expected.push_back("option[" + std::to_string(expected.size()) + "]=" + o);
        EXPECT_EQ(expected, StubOptions(dir + "/stub.log"));
        EXPECT_EQ("main app/Main args=" + c.mainArgs, StubMainLine(dir + "/stub.log"));
    }
}
