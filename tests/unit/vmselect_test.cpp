// Choosing the VM: SelectVmType over a VM table loaded from a real jvm.cfg
// (the vector it gives back, the type, the warning, the ends of the
// process), and MakeJvmLibraryPath on real directories.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "services/report.h"
#include "unit_helpers.h"
#include "vmstart/vmstart.h"

namespace {

// Checks how SelectVmType picks a VM type from table, options and environment, and how
// MakeJvmLibraryPath turns a type into a path and probes it. A selection test loads a jvm.cfg into
// the shared vmTable, fixes JDK_ALTERNATE_VM, builds an argument vector and calls Select, then
// compares the type and, depending on the test, the vector and the captured output. Selections
// that end the process run as death tests. The table must be loaded before Select, because the
// process-wide vmTable is what it reads. In the table below the first row, -client, is the
// default; later rows hold alias chains and cycles.
const char* const standardCfg =
    "-client KNOWN\n"
    "-server KNOWN\n"
    "-hotspot ALIASED_TO -client\n"
    "-classic WARN\n"
    "-native ERROR\n"
    "-a ALIASED_TO -b\n"
    "-b ALIASED_TO -server\n"
    "-c ALIASED_TO -classic\n"
    "-d ALIASED_TO -native\n"
    "-e ALIASED_TO -missing\n"
    "-x ALIASED_TO -y\n"
    "-y ALIASED_TO -x\n"
    "-self ALIASED_TO -self\n"
    "-p ALIASED_TO -q\n"
    "-q ALIASED_TO -r\n"
    "-r ALIASED_TO -q\n"
    "-f ALIASED_TO -J-server\n";

// Sets or removes JDK_ALTERNATE_VM for the life of the object and puts the
// old state back afterwards.
class AlternateVm {
 public:
  // Nullopt removes the variable, while an empty string sets it to empty. The two differ: with no
  // selecting option, a removed variable gives the default type and an empty one gives the empty
  // type.
  explicit AlternateVm(const std::optional<std::string>& value) {
    const char* old = getenv("JDK_ALTERNATE_VM");
    // The old value is copied before setenv runs, since the pointer from getenv may not survive a
    // change to the environment.
    if (old != nullptr) old_ = old;
    if (value) setenv("JDK_ALTERNATE_VM", value->c_str(), 1);
    else unsetenv("JDK_ALTERNATE_VM");
  }
  ~AlternateVm() {
    if (old_) setenv("JDK_ALTERNATE_VM", old_->c_str(), 1);
    else unsetenv("JDK_ALTERNATE_VM");
  }

 private:
  // Empty when the variable was not set at all, so that the destructor removes it instead of
  // leaving it set to an empty text.
  std::optional<std::string> old_;
};

// SelectVmType over the test's table as a launch calls it: JDK_ALTERNATE_VM
// from the environment, on a runtime without a release file unless modern. The vector
// given back replaces *argc and *argv.
const char* Select(int* argc, char*** argv, bool modern = false) {
  // With the variable unset, getenv gives NULL, which stands for no alternate; an empty text is
  // passed on as a type of its own.
  VmSelection selection = SelectVmType(&vmTable, ArgVector{*argc, *argv}, getenv("JDK_ALTERNATE_VM"), modern);
  *argc = selection.args.count;
  *argv = selection.args.values;
  return selection.vmType;
}

// The table is global, so it is reset before and after each test; rows loaded by one test must not
// be found by the next.
class VmSelectTest : public testing::Test {
 protected:
  void SetUp() override {
    // Captured output is compared as a whole, so tracing is kept off.
    traceEnabled = false;
    ResetVmTable();
  }
  void TearDown() override { ResetVmTable(); }

  void Load(const std::string& cfg) {
    // The new home is built before reset destroys the old one, so for a moment both exist when
    // Load is called again in a loop.
    home_.reset(new RuntimeHome(cfg));
    Captured output = LoadTable(*home_);
    // A failed ASSERT returns from Load alone; the calling test is marked as failed but runs on.
    ASSERT_EQ(output.err, "") << "the test's jvm.cfg should load without warnings";
  }

  // Lives until the next Load or the end of the fixture, which comes after TearDown has reset the
  // table.
  std::unique_ptr<RuntimeHome> home_;
};

}  // namespace

// The last selecting text wins and all of them leave the vector, but a text that is another
// option's value is no selection. In prog -classpath -server -server Main the first -server is the
// class path and stays; the second selects server and goes. Examining ends at the main class or
// jar, so -server after Main is the application's. JDK_ALTERNATE_VM counts when no option selects,
// and like -XXaltjvm= it is taken as written, even when the table has an ERROR row of that name.
TEST_F(VmSelectTest, SelectingTextsLeaveTheVectorAndTheLastOneDecides) {
  struct Case {
    const char* name;
    // Nullopt runs the row with the variable removed, an empty string with it set to nothing.
    std::optional<std::string> alternate;
    std::vector<std::string> args;
    std::string type;
    std::vector<std::string> vector;
    // The complete expected error output; an empty text means the selection must be silent.
    std::string err;
  } cases[] = {
      {"nothing selects: the default", {}, {"prog", "-verbose", "Main", "a"}, "client",
       {"prog", "-verbose", "Main", "a"}, ""},
      {"program name alone", {}, {"prog"}, "client", {"prog"}, ""},
      {"-server -client", {}, {"prog", "-server", "-client"}, "client", {"prog"}, ""},
      {"-client -XXaltjvm=fast", {}, {"prog", "-client", "-XXaltjvm=fast"}, "fast", {"prog"}, ""},
      {"-XXaltjvm=fast -client", {}, {"prog", "-XXaltjvm=fast", "-client"}, "client", {"prog"}, ""},
      {"three selecting texts", {}, {"prog", "-server", "-XXaltjvm=fast", "-client", "Main"}, "client",
       {"prog", "Main"}, ""},
      {"-J-server", {}, {"prog", "-J-server", "Main"}, "server", {"prog", "Main"}, ""},
      {"-J-XXaltjvm=", {}, {"prog", "-J-XXaltjvm=fast"}, "fast", {"prog"}, ""},
      {"-XXaltjvm= with nothing after it", {}, {"prog", "-XXaltjvm="}, "", {"prog"}, ""},
      {"-XXaltjvm= naming an ERROR row is not looked up", {}, {"prog", "-XXaltjvm=native"}, "native",
       {"prog"}, ""},
      {"-XXaltjvm= with a path", {}, {"prog", "-J-XXaltjvm=/opt/vms/fast"}, "/opt/vms/fast", {"prog"}, ""},
      {"JDK_ALTERNATE_VM set", std::string("server"), {"prog", "Main"}, "server", {"prog", "Main"}, ""},
      {"JDK_ALTERNATE_VM empty", std::string(""), {"prog", "Main"}, "", {"prog", "Main"}, ""},
      {"JDK_ALTERNATE_VM naming ERROR and missing rows", std::string("native"), {"prog"}, "native", {"prog"},
       ""},
      {"JDK_ALTERNATE_VM not in the table", std::string("bogus"), {"prog"}, "bogus", {"prog"}, ""},
      {"an option wins over JDK_ALTERNATE_VM", std::string("server"), {"prog", "-client", "Main"}, "client",
       {"prog", "Main"}, ""},
      {"-cp -server Main", {}, {"prog", "-cp", "-server", "Main"}, "client", {"prog", "-cp", "-server", "Main"},
       ""},
      {"-classpath value then a real -server", {}, {"prog", "-classpath", "-server", "-server", "Main"},
       "server", {"prog", "-classpath", "-server", "Main"}, ""},
      {"-cp as the last text stays", {}, {"prog", "-server", "-cp"}, "server", {"prog", "-cp"}, ""},
      {"Main -server", {}, {"prog", "Main", "-server"}, "client", {"prog", "Main", "-server"}, ""},
      {"examining stops at the jar", {}, {"prog", "-server", "-jar", "app.jar", "-client"}, "server",
       {"prog", "-jar", "app.jar", "-client"}, ""},
      {"an option between -jar and the jar stays", {}, {"prog", "-jar", "-verbose", "app.jar"}, "client",
       {"prog", "-jar", "-verbose", "app.jar"}, ""},
      {"a selecting option between -jar and the jar selects", {}, {"prog", "-jar", "-server", "app.jar", "-client"},
       "server", {"prog", "-jar", "app.jar", "-client"}, ""},
      {"without a release file --module-path takes no value", {}, {"prog", "--module-path", "-server", "Main"},
       "server", {"prog", "--module-path", "Main"}, ""},
      {"--class-data-cache is an option like another", {}, {"prog", "--class-data-cache", "-server", "Main"},
       "server", {"prog", "--class-data-cache", "Main"}, ""},
      {"embedded-jar vector", {}, {"/x/app", "-jar", "/x/app", "-server"}, "client",
       {"/x/app", "-jar", "/x/app", "-server"}, ""},
      {"other options keep their places", {}, {"prog", "-Dx=1", "-server", "-verbose", "-Server", "Main"},
       "server", {"prog", "-Dx=1", "-verbose", "-Server", "Main"}, ""},
      {"an alias", {}, {"prog", "-hotspot"}, "client", {"prog"}, ""},
      {"an alias chain is followed to its end", {}, {"prog", "-a", "Main"}, "server", {"prog", "Main"}, ""},
      {"an alias written with -J", {}, {"prog", "-f"}, "server", {"prog"}, ""},
      {"WARN gives the default", {}, {"prog", "-classic", "Main"}, "client", {"prog", "Main"},
       "Warning: classic VM not supported; client VM will be used\n"},
      {"WARN at the end of a chain", {}, {"prog", "-c"}, "client", {"prog"},
       "Warning: classic VM not supported; client VM will be used\n"},
      {"a later KNOWN text overrides a WARN one", {}, {"prog", "-classic", "-server"}, "server", {"prog"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(standardCfg);
    AlternateVm alternate(c.alternate);
    ArgTexts args(c.args);
    // One more than argc, so that the slot closing the vector is compared too.
    std::vector<char*> before(args.argv(), args.argv() + args.argc() + 1);
    // Select overwrites these copies, which leaves args still pointing at the old vector for the
    // checks below.
    int argc = args.argc();
    char** argv = args.argv();
    // A text no row expects, so a call that assigns nothing fails the comparison.
    std::string type = "<not returned>";
    Captured output = CaptureOutput([&] { type = Select(&argc, &argv); });
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(argc, (int)c.vector.size());
    EXPECT_EQ(VectorTexts(argc, argv), c.vector);
    // Holds even when nothing is removed, as for the program name alone: callers can't tell from
    // the pointer whether a text was taken out.
    EXPECT_NE(argv, args.argv()) << "a new vector is given";
    // Elements are char pointers, so this compares addresses: the old vector must hold the same
    // pointers in the same order.
    EXPECT_EQ(std::vector<char*>(args.argv(), args.argv() + args.argc() + 1), before)
        << "the old vector stays as it was";
    EXPECT_EQ(output.err, c.err);
    EXPECT_EQ(output.out, "");
  }
}

// The default is the first row's name without its leading character, whatever its keyword says. A
// WARN selection falls back to it without looking at that row's own keyword: -classic with -old
// WARN first prints one warning, naming classic and old, and gives old.
TEST_F(VmSelectTest, EntryZeroIsTheDefaultWithoutAnyCheck) {
  struct Case {
    const char* name;
    const char* cfg;
    std::vector<std::string> args;
    std::string type;
    std::string err;
  } cases[] = {
      {"WARN first, nothing selected", "-old WARN\n-server KNOWN\n", {"prog"}, "old", ""},
      {"ERROR first, nothing selected", "-dead ERROR\n-server KNOWN\n", {"prog", "Main"}, "dead", ""},
      {"alias first, nothing selected", "-hot ALIASED_TO -missing\n-server KNOWN\n", {"prog"}, "hot", ""},
      {"WARN handing over to a WARN default", "-old WARN\n-classic WARN\n", {"prog", "-classic"}, "old",
       "Warning: classic VM not supported; old VM will be used\n"},
      {"WARN handing over to an alias default", "-hot ALIASED_TO -missing\n-classic WARN\n",
       {"prog", "-classic"}, "hot", "Warning: classic VM not supported; hot VM will be used\n"},
      {"WARN handing over to an ERROR default", "-dead ERROR\n-classic WARN\n", {"prog", "-classic"}, "dead",
       "Warning: classic VM not supported; dead VM will be used\n"},
      {"a default with an empty name", " KNOWN\n-server KNOWN\n", {"prog"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlternateVm alternate(std::nullopt);
    // Each row brings its own first entry, so the entries of the row before must be gone.
    ResetVmTable();
    RuntimeHome home(c.cfg);
    // Goes past Load and its check for silence; what loading prints is dropped here, and only the
    // output of Select is compared.
    LoadTable(home);
    ArgTexts args(c.args);
    int argc = args.argc();
    char** argv = args.argv();
    std::string type = "<not returned>";
    Captured output = CaptureOutput([&] { type = Select(&argc, &argv); });
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(output.err, c.err);
  }
}

// For a cycle the message names the first text reached twice, not necessarily the one selected: -p
// leads to -q, -r and back to -q, so -q is named. An ERROR row at the end of a chain is named
// itself, so -d reports native.
TEST_F(VmSelectTest, UnusableSelectionsEndTheProcessWithTheirBox) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"ERROR", {"prog", "-native", "Main"}, "Error: native VM not supported"},
      {"ERROR through -J", {"prog", "-J-native"}, "Error: native VM not supported"},
      {"ERROR at the end of a chain", {"prog", "-d"}, "Error: native VM not supported"},
      {"an alias naming no entry", {"prog", "-e"}, "Error: Unable to resolve VM alias -missing"},
      {"a cycle of two, entered at -x", {"prog", "-x"}, "Error: Unable to resolve VM alias -x"},
      {"a cycle of two, entered at -y", {"prog", "-y"}, "Error: Unable to resolve VM alias -y"},
      {"an entry aliased to itself", {"prog", "-self"}, "Error: Unable to resolve VM alias -self"},
      {"a chain that runs into a cycle", {"prog", "-p"}, "Error: Unable to resolve VM alias -q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(standardCfg);
    AlternateVm alternate(std::nullopt);
    ArgTexts args(c.args);
    int argc = args.argc();
    char** argv = args.argv();
    // The call runs in a child process, so the loop goes on after the exit. The child must end
    // with status 1, and its whole error output must equal the box text; returning from Select
    // fails the row.
    EXPECT_EXIT(Select(&argc, &argv), testing::ExitedWithCode(1), testing::Eq(BoxLine(c.message)));
  }
}

// The counterpart of the unchecked default: the same first row ends the process once an option
// names it, because a selected text is looked up.
TEST_F(VmSelectTest, ErrorAsEntryZeroEndsTheProcessWhenSelected) {
  Load("-dead ERROR\n-server KNOWN\n");
  AlternateVm alternate(std::nullopt);
  ArgTexts args({"prog", "-dead"});
  int argc = args.argc();
  char** argv = args.argv();
  EXPECT_EXIT(Select(&argc, &argv), testing::ExitedWithCode(1),
              testing::Eq(BoxLine("Error: dead VM not supported")));
}

TEST(MakeJvmLibraryPathTest, FormsThePathAndProbesIt) {
  TempDir home("unit-jvmpath");
  MakeDir(home / "lib");
  MakeDir(home / "lib/server");
  // An empty file will do, since the probe is expected to report existence, not a loadable
  // library.
  WriteFile(home / "lib/server/libjvm.so", "");
  MakeDir(home / "vms");
  MakeDir(home / "vms/fast");
  WriteFile(home / "vms/fast/libjvm.so", "");
  // On this platform a backslash is an ordinary character in a file name, so this is one
  // directory, not two levels.
  MakeDir(home / "back\\slash");
  WriteFile(home / "back\\slash/libjvm.so", "");
  // A second home with the library right under lib. The empty type forms lib//libjvm.so, and the
  // doubled slash resolves to that file here, while the first home has none.
  TempDir emptyTypeHome("unit-jvmpath");
  MakeDir(emptyTypeHome / "lib");
  WriteFile(emptyTypeHome / "lib/libjvm.so", "");
  std::string longHome = home.path();
  // Each round adds 51 characters, so a start of 25 reaches 433 after eight rounds. The length is
  // spread over several directories because a single name has a much lower limit, and each level
  // is made before the next.
  while (longHome.size() < 400) {
    longHome += "/" + std::string(50, 'h');
    MakeDir(longHome);
  }
  MakeDir(longHome + "/lib");
  MakeDir(longHome + "/lib/server");
  WriteFile(longHome + "/lib/server/libjvm.so", "");

  struct Case {
    const char* name;
    // A type containing a slash or backslash is used as a path by itself and home is ignored, as
    // the /elsewhere row shows.
    std::string home, type;
    bool fromHome;  // relative paths are looked up from inside home
    // Expected even when the library does not exist: the path is formed in both cases.
    std::string path;
    bool exists;
  } cases[] = {
      {"a type in the home", home.path(), "server", false, home / "lib/server/libjvm.so", true},
      {"a type not there", home.path(), "client", false, home / "lib/client/libjvm.so", false},
      {"the empty type", home.path(), "", false, home / "lib//libjvm.so", false},
      {"the empty type where lib/libjvm.so exists", emptyTypeHome.path(), "", false,
       emptyTypeHome / "lib//libjvm.so", true},
      {"an absolute path", "/elsewhere", home / "vms/fast", false, home / "vms/fast/libjvm.so", true},
      {"a relative path with '/'", home.path(), "vms/fast", true, "vms/fast/libjvm.so", true},
      {"a relative path not there", home.path(), "vms/slow", true, "vms/slow/libjvm.so", false},
      {"a backslash makes a path", home.path(), "back\\slash", true, "back\\slash/libjvm.so", true},
      {"a Windows path", home.path(), "C:\\vms\\fast", false, "C:\\vms\\fast/libjvm.so", false},
      {"a long home", longHome, "server", false, longHome + "/lib/server/libjvm.so", true},
  };
  // With a NULL buffer getcwd allocates the result, which is freed at the end.
  char* saved = getcwd(NULL, 0);
  ASSERT_NE(saved, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows not run from home start at the root, so a relative path cannot be found through a
    // directory left by the previous row.
    ASSERT_EQ(chdir(c.fromHome ? home.path().c_str() : "/"), 0);
    char* path = NULL;
    bool exists = MakeJvmLibraryPath(c.home.c_str(), c.type.c_str(), &path);
    // Must stop here on NULL, because building a std::string from it below is undefined.
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), c.path);
    EXPECT_EQ(exists, c.exists);
    // The caller owns the path it is given, so each row frees its own.
    free(path);
  }
  // The working directory belongs to the whole process, so later tests need it put back.
  ASSERT_EQ(chdir(saved), 0);
  free(saved);
}

// A Java 9+ table marks the VM type the runtime does not ship as IGNORE:
// selecting it, however it is reached, quietly gives the default.
TEST_F(VmSelectTest, SelectionEndingOnIgnoreGivesTheDefaultSilently) {
  // Here -server comes first and is the default, so a client result can come only from a name that
  // was not looked up.
  const char* const modernCfg =
      "-server KNOWN\n"
      "-client IGNORE\n"
      "-old ALIASED_TO -client\n"
      "-classic WARN\n";
  struct Case {
    const char* name;
    std::optional<std::string> alternate;
    std::vector<std::string> args;
    std::string type;
    std::vector<std::string> vector;
    // Empty in each row, even for -classic -client: the last text ends on IGNORE, and the WARN row
    // before it must not print.
    std::string err;
  } cases[] = {
      {"-client", {}, {"prog", "-client", "Main"}, "server", {"prog", "Main"}, ""},
      {"-J-client", {}, {"prog", "-J-client"}, "server", {"prog"}, ""},
      {"an alias chain ending on IGNORE", {}, {"prog", "-old", "Main"}, "server", {"prog", "Main"}, ""},
      {"a later KNOWN text wins", {}, {"prog", "-client", "-server"}, "server", {"prog"}, ""},
      {"a later IGNORE text wins over WARN, silently", {}, {"prog", "-classic", "-client"}, "server",
       {"prog"}, ""},
      {"JDK_ALTERNATE_VM is not looked up in the table", std::string("client"), {"prog"}, "client",
       {"prog"}, ""},
      {"-XXaltjvm= is not looked up in the table", {}, {"prog", "-XXaltjvm=client"}, "client", {"prog"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(modernCfg);
    AlternateVm alternate(c.alternate);
    ArgTexts args(c.args);
    int argc = args.argc();
    char** argv = args.argv();
    std::string type = "<not returned>";
    // The modern flag stays false, so the silent default comes from the IGNORE row alone.
    Captured output = CaptureOutput([&] { type = Select(&argc, &argv); });
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(VectorTexts(argc, argv), c.vector);
    EXPECT_EQ(output.err, c.err);
    EXPECT_EQ(output.out, "");
  }
}

// On a runtime of Java 9 or later the long options take their values too,
// and a module names what to run: none of those is taken for a VM's name.
TEST_F(VmSelectTest, Java9FormsKeepTheirValuesAndTheModule) {
  // With the modern flag, --module-path takes -server as its value and the default client remains;
  // without it the same texts select server. The -p row is sharper: the table has a -p alias that
  // runs into a cycle, so looking it up before taking its value would end the process.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string type;
    std::vector<std::string> vector;
  } cases[] = {
      {"--module-path -server Main", {"prog", "--module-path", "-server", "Main"}, "client",
       {"prog", "--module-path", "-server", "Main"}},
      {"-p takes a value before it is looked up", {"prog", "-p", "-server", "Main"}, "client",
       {"prog", "-p", "-server", "Main"}},
      {"a joined value takes nothing after it", {"prog", "--class-path=x", "-server", "Main"}, "server",
       {"prog", "--class-path=x", "Main"}},
      {"-m names the module: the rest is the application's", {"prog", "-m", "-server", "-client"}, "client",
       {"prog", "-m", "-server", "-client"}},
      {"--module= names the module", {"prog", "-server", "--module=m/x", "-client"}, "server",
       {"prog", "--module=m/x", "-client"}},
      {"an option between -jar and the jar stays", {"prog", "-jar", "-verbose", "app.jar", "-server"}, "client",
       {"prog", "-jar", "-verbose", "app.jar", "-server"}},
      {"--class-data-cache stays", {"prog", "--class-data-cache=clear", "-server", "Main"}, "server",
       {"prog", "--class-data-cache=clear", "Main"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(standardCfg);
    AlternateVm alternate(std::nullopt);
    ArgTexts args(c.args);
    int argc = args.argc();
    char** argv = args.argv();
    std::string type = "<not returned>";
    // Passing true is what makes the long options and the module forms count.
    Captured output = CaptureOutput([&] { type = Select(&argc, &argv, true); });
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(VectorTexts(argc, argv), c.vector);
    EXPECT_EQ(output.err, "");
  }
}
