// The runtime's VM configuration file: LoadVmConfig on real jvm.cfg files,
// its warnings, trace lines and table growth; FindVmEntry and VmTypeOf.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/report.h"
#include "runtime/runtime.h"
#include "unit_helpers.h"

namespace {

// Loads jvm.cfg files written to temporary homes and compares the resulting table, the warnings
// and the trace output with expected texts. The helpers turn table entries into readable rows and
// build the exact warning lines, so a case can list both in short form. Table and trace switch are
// globals shared by the tests, so the fixture resets them before and after each one. The later
// tests cover a long home path, a file that cannot be opened, and looking up entries in a loaded
// table.
const char* KindName(VmKind kind) {
  switch (kind) {
    case KNOWN: return "KNOWN";
    case ALIASED_TO: return "ALIASED_TO";
    case WARN: return "WARN";
    case ERROR: return "ERROR";
    case IGNORE: return "IGNORE";
  }
  return "?";
}

// Each entry as "[name] KIND" or "[name] ALIASED_TO [alias]".
std::vector<std::string> TableRows() {
  std::vector<std::string> rows;
  for (int i = 0; i < vmTable.count; i++) {
    const VmEntry& entry = vmTable.entries[i];
    std::string row = "[" + std::string(entry.name) + "] " + KindName(entry.kind);
    // The alias is read for ALIASED_TO rows only, since a std::string must not be made from a NULL
    // pointer.
    if (entry.kind == ALIASED_TO) row += " [" + std::string(entry.alias) + "]";
    rows.push_back(row);
  }
  return rows;
}

// The values index the formats array in WarningText, so both must keep the same order.
enum Warning { noLead, noType, noAlias, unknownType };

std::string WarningText(Warning warning, int line, const std::string& path) {
  static const char* const formats[] = {
      "Warning: no leading - on line %d of `%s'\n",
      "Warning: missing VM type on line %d of `%s'\n",
      "Warning: missing VM alias on line %d of `%s'\n",
      "Warning: unknown VM type on line %d of `%s'\n",
  };
  // FormatText hands over allocated text, which is copied into the result and then freed.
  char* text = FormatText(formats[warning], line, path.c_str());
  std::string result = text;
  free(text);
  return result;
}

// Joins the warnings in the order given. The result is compared with the whole error stream, so an
// extra, missing or misplaced line fails the case.
std::string Warnings(const std::vector<std::pair<Warning, int>>& warnings, const std::string& path) {
  std::string text;
  for (const auto& w : warnings) text += WarningText(w.first, w.second, path);
  return text;
}

// Leaves tracing off and the table empty on both sides of a test, because either one would carry
// over into the next.
class VmConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    traceEnabled = false;
    ResetVmTable();
  }
  void TearDown() override {
    traceEnabled = false;
    ResetVmTable();
  }
};

}  // namespace

TEST_F(VmConfigTest, RowsAndWarningsInFileOrder) {
  // 1001 characters with the dash, to show that a long line is neither cut nor split into several
  // rows.
  const std::string longName = "-" + std::string(1000, 'l');
  struct Case {
    const char* name;
    std::string cfg;
    std::vector<std::string> rows;
    std::vector<std::pair<Warning, int>> warnings;
  } cases[] = {
      {"the usual five kinds",
       "-client KNOWN\n-server KNOWN\n-hotspot ALIASED_TO -client\n-classic WARN\n-native ERROR\n",
       {"[-client] KNOWN", "[-server] KNOWN", "[-hotspot] ALIASED_TO [-client]", "[-classic] WARN",
        "[-native] ERROR"},
       {}},
      {"CR LF file reads as LF file",
       "-client KNOWN\r\n-server KNOWN\r\n-hotspot ALIASED_TO -client\r\n-classic WARN\r\n",
       {"[-client] KNOWN", "[-server] KNOWN", "[-hotspot] ALIASED_TO [-client]", "[-classic] WARN"},
       {}},
      {"empty lines draw two warnings and count",
       "-client KNOWN\n\n-server KNOWN\n\r\n",
       {"[-client] KNOWN", "[-server] KNOWN"},
       {{noLead, 2}, {noType, 2}, {noLead, 4}, {noType, 4}}},
      {"comments count as lines", "# comment\n#-x KNOWN\n-client KNOWN\nbad\n",
       {"[-client] KNOWN"}, {{noLead, 4}, {noType, 4}}},
      {"a # after a blank is no comment", " # KNOWN\n",
       {"[] KNOWN"}, {{noLead, 1}, {unknownType, 1}}},
      {"a long line is one row", longName + " KNOWN\nx\n",
       {"[" + longName + "] KNOWN"}, {{noLead, 2}, {noType, 2}}},
      {"a long comment stays one comment", "#" + std::string(600, 'c') + " -x KNOWN\n-client KNOWN\n",
       {"[-client] KNOWN"}, {}},
      {"lower-case keywords are unknown and stored as KNOWN",
       "-client known\n-classic warn\n-hotspot aliased_to -client\n-native error\n",
       {"[-client] KNOWN", "[-classic] KNOWN", "[-hotspot] KNOWN", "[-native] KNOWN"},
       {{unknownType, 1}, {unknownType, 2}, {unknownType, 3}, {unknownType, 4}}},
      {"keywords match by their first characters",
       "-a KNOWNS\n-b WARNING\n-c ERRORS\n-d ALIASED_TOO -a\n-e KNOW\n-f WAR\n",
       {"[-a] KNOWN", "[-b] WARN", "[-c] ERROR", "[-d] ALIASED_TO [-a]", "[-e] KNOWN", "[-f] KNOWN"},
       {{unknownType, 5}, {unknownType, 6}}},
      {"text after the keyword and after the alias is ignored",
       "-client KNOWN extra words\n-hotspot ALIASED_TO -client more words\n-x\tWARN\tx\n",
       {"[-client] KNOWN", "[-hotspot] ALIASED_TO [-client]", "[-x] WARN"}, {}},
      {"runs of blanks and tabs separate", "-client  \t KNOWN\n-hotspot\tALIASED_TO \t -client\t\n",
       {"[-client] KNOWN", "[-hotspot] ALIASED_TO [-client]"}, {}},
      {"rows without a VM type are skipped", "-client\n-server   \n-x\t\n-clientKNOWN\n",
       {}, {{noType, 1}, {noType, 2}, {noType, 3}, {noType, 4}}},
      {"rows without an alias are skipped", "-hotspot ALIASED_TO\n-hs ALIASED_TO  \t\n-ok ALIASED_TOX -server\n",
       {"[-ok] ALIASED_TO [-server]"}, {{noAlias, 1}, {noAlias, 2}}},
      {"duplicates are both stored", "-client KNOWN\n-client WARN\n",
       {"[-client] KNOWN", "[-client] WARN"}, {}},
      {"rows without a leading - are still examined",
       "client KNOWN\nserver\nhot ALIASED_TO\nx foo\ny ALIASED_TO client\n",
       {"[client] KNOWN", "[x] KNOWN", "[y] ALIASED_TO [client]"},
       {{noLead, 1}, {noLead, 2}, {noType, 2}, {noLead, 3}, {noAlias, 3}, {noLead, 4}, {unknownType, 4},
        {noLead, 5}}},
      {"a row beginning with a blank has an empty name", " KNOWN\n\tWARN\n   \n",
       {"[] KNOWN", "[] WARN"}, {{noLead, 1}, {noLead, 2}, {noLead, 3}, {noType, 3}}},
      {"a last line without line feed keeps its last character", "-client KNOWN\n-classic WARN",
       {"[-client] KNOWN", "[-classic] WARN"}, {}},
      {"a last alias without line feed stays whole", "-client KNOWN\n-hotspot ALIASED_TO -client",
       {"[-client] KNOWN", "[-hotspot] ALIASED_TO [-client]"}, {}},
      {"a last name without line feed stays whole", "-client KNOWN\n-server",
       {"[-client] KNOWN"}, {{noType, 2}}},
      {"a lone CR at the end of the file is part of the row", "-client KNOWN\n-hotspot ALIASED_TO -client\r",
       {"[-client] KNOWN", "[-hotspot] ALIASED_TO [-client\r]"}, {}},
      {"0x1A ends the file", "-client KNOWN\n\x1a-server KNOWN\n", {"[-client] KNOWN"}, {}},
      {"a NUL byte ends the row's text", std::string("-client KNO\0WN\n-server KNOWN\n", 29),
       {"[-client] KNOWN", "[-server] KNOWN"}, {{unknownType, 1}}},
      {"an empty file", "", {}, {}},
      {"a modern runtime's table: IGNORE is stored without a warning",
       "-server KNOWN\n-client IGNORE\n", {"[-server] KNOWN", "[-client] IGNORE"}, {}},
      {"IGNORE matches by its first characters and only in capitals",
       "-a IGNORED\n-b IGNORE extra\n-c ignore\n-d IGNOR\n-e ALIASED_TO IGNORE\n",
       {"[-a] IGNORE", "[-b] IGNORE", "[-c] KNOWN", "[-d] KNOWN", "[-e] ALIASED_TO [IGNORE]"},
       {{unknownType, 3}, {unknownType, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuntimeHome home(c.cfg);
    // Starts at a value no load in this table should return, so a count that was not set shows up.
    int count = -1;
    Captured output = LoadTable(home, &count);
    EXPECT_EQ(TableRows(), c.rows);
    // The count is of stored rows, not of lines: four lines with two empty ones among them give 2.
    EXPECT_EQ(count, (int)c.rows.size());
    EXPECT_EQ(output.err, Warnings(c.warnings, home.cfgPath()));
    EXPECT_EQ(output.out, "");
  }
}

// A skipped row is traced with the index that the next stored row then uses again. In the first
// case -bogus shows index 1, is not stored, and -server shows index 1 too.
TEST_F(VmConfigTest, TraceLinesShowTheIndexTheNextStoredRowTakes) {
  struct Case {
    const char* name;
    std::string cfg;
    std::string trace;
    std::vector<std::pair<Warning, int>> warnings;
  } cases[] = {
      {"a skipped row between two stored", "-client KNOWN\n-bogus\n-server KNOWN\n",
       "jvm.cfg[0] = ->-client<-\njvm.cfg[1] = ->-bogus<-\njvm.cfg[1] = ->-server<-\n", {{noType, 2}}},
      {"comments give no line; skipped alias and empty rows do",
       "# c\n-client KNOWN\n-h ALIASED_TO\n\n-server KNOWN\n",
       "jvm.cfg[0] = ->-client<-\njvm.cfg[1] = ->-h<-\njvm.cfg[1] = -><-\njvm.cfg[1] = ->-server<-\n",
       {{noAlias, 3}, {noLead, 4}, {noType, 4}}},
      {"an unknown keyword is stored and counted", "-a foo\n-b KNOWN\n",
       "jvm.cfg[0] = ->-a<-\njvm.cfg[1] = ->-b<-\n", {{unknownType, 1}}},
      {"an empty file gives the timing line only", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuntimeHome home(c.cfg);
    // Tracing is on for the load alone, after the home has been written.
    traceEnabled = true;
    Captured output = LoadTable(home);
    traceEnabled = false;
    // Has to hold before the substr calls below, as substr throws when its start lies beyond the
    // end of the text.
    ASSERT_GE(output.out.size(), c.trace.size());
    EXPECT_EQ(output.out.substr(0, c.trace.size()), c.trace);
    std::string timing = output.out.substr(c.trace.size());
    // The time differs from run to run, so only the form of the line is checked.
    EXPECT_TRUE(FullMatch(timing, "-?[0-9]+ micro seconds to parse jvm.cfg\n")) << timing;
    EXPECT_EQ(output.err, Warnings(c.warnings, home.cfgPath()));
  }
}

TEST_F(VmConfigTest, TheTableGrowsKeepingFileOrder) {
  struct Case {
    // The counts lie on and just past 10 and 20, and 45 needs room for many more, so rows stored
    // early must survive the growth.
    int rows;
    // Ten rows followed by a comment or a row without a type must still give a count of 10.
    std::string after;  // what follows the rows
  } cases[] = {
      {1, ""}, {10, ""}, {10, "# comment\n"}, {10, "-bogus\n"}, {11, ""}, {20, ""}, {21, ""}, {45, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows then " + c.after);
    std::string cfg;
    std::vector<std::string> expected;
    for (int i = 0; i < c.rows; i++) {
      std::string name = "-vm" + std::to_string(i);
      // Every third row is WARN (indexes 2, 5, 8 and so on), so a kind that moved to another row
      // is noticed as well as a name.
      cfg += name + (i % 3 == 2 ? " WARN\n" : " KNOWN\n");
      expected.push_back("[" + name + "] " + (i % 3 == 2 ? "WARN" : "KNOWN"));
    }
    RuntimeHome home(cfg + c.after);
    int count = -1;
    Captured output = LoadTable(home, &count);
    EXPECT_EQ(count, c.rows);
    EXPECT_EQ(TableRows(), expected);
  }
}

TEST_F(VmConfigTest, AHomeOfAnyLengthIsRead) {
  TempDir dir("unit-home");
  std::string home = dir.path();
  // Adds 61 characters a step until the path has at least 600. Single names stay at 60, well
  // within what file systems allow, and mkdir makes one level at a time.
  while (home.size() < 600) {
    home += "/" + std::string(60, 'd');
    MakeDir(home);
  }
  MakeDir(home + "/lib");
  WriteFile(home + "/lib/jvm.cfg", "-server KNOWN\nbad\n");
  ResetVmTable();
  int count = -1;
  // Called directly because LoadTable takes a RuntimeHome, which chooses its own short path.
  Captured output = CaptureOutput([&] { count = LoadVmConfig(home.c_str(), &vmTable); });
  EXPECT_EQ(count, 1);
  // The warnings must carry the long path in full.
  EXPECT_EQ(output.err, Warnings({{noLead, 2}, {noType, 2}}, home + "/lib/jvm.cfg"));
}

TEST_F(VmConfigTest, AFileThatDoesNotOpenEndsTheProcess) {
  TempDir missing("unit-home");
  TempDir directory("unit-home");
  MakeDir(directory / "lib");
  // In this home jvm.cfg exists but is a directory, and the outcome must be the same as when it is
  // missing.
  MakeDir(directory / "lib/jvm.cfg");
  // Goes over pointers, since a TempDir cannot be copied.
  for (const TempDir* home : {&missing, &directory}) {
    SCOPED_TRACE(home->path());
    std::string message = "Error: could not open `" + home->path() + "/lib/jvm.cfg'";
    // The load runs in a child process, so its exit does not end the test program. Exit code and
    // the complete error text are both compared.
    EXPECT_EXIT(LoadVmConfig(home->path().c_str(), &vmTable), testing::ExitedWithCode(1),
                testing::Eq(BoxLine(message)));
  }
}

// Released, the table is empty and takes a file again, and nothing of it
// stays allocated: not an entry, a name or an alias, nor the path of the
// file read. The sanitized build
// runs this case once more on its own with the leak check on
// (unit_tests_released_table_leaks), which a name or alias left behind fails.
TEST_F(VmConfigTest, AReleasedTableIsEmptyAndFillsAgain) {
  RuntimeHome home("-client KNOWN\n-server KNOWN\n-hotspot ALIASED_TO -client\n-classic WARN\n");
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    LoadTable(home);
    ASSERT_EQ(vmTable.count, 4);
    EXPECT_EQ(TableRows()[2], "[-hotspot] ALIASED_TO [-client]");
    ReleaseVmTable(&vmTable);
    EXPECT_EQ(vmTable.count, 0);
    EXPECT_EQ(vmTable.capacity, 0);
    EXPECT_EQ(vmTable.entries, nullptr);
    EXPECT_EQ(FindVmEntry(&vmTable, "-client"), -1);
    int count = -1;
    Captured output = CaptureOutput([&] { count = LoadVmConfig(home.path().c_str(), &vmTable); });
    EXPECT_EQ(count, 4) << "a released table fills from its first row";
    ReleaseVmTable(&vmTable);
  }
}

TEST_F(VmConfigTest, FindVmEntryMatchesWholeNamesWithOrWithoutJ) {
  // Index 3 repeats the name at index 0, and index 4 has an empty name. The load's warnings about
  // rows without a dash are captured and ignored here.
  RuntimeHome home("-client KNOWN\n-server KNOWN\nclient KNOWN\n-client WARN\n KNOWN\n-J-odd KNOWN\n");
  LoadTable(home);
  ASSERT_EQ(vmTable.count, 6);
  struct Case {
    const char* text;
    // One -J is taken off before the search, and the first match wins. "-J-client" finds 0 rather
    // than 3, "-J" leaves the empty name at 4, and "-J-odd" becomes "-odd", which no row has, so
    // "-J-J-odd" is needed to reach 5.
    int index;
  } cases[] = {
      {"-client", 0}, {"-J-client", 0}, {"-server", 1}, {"-J-server", 1}, {"-Server", -1},
      {"-J-Server", -1}, {"-serve", -1}, {"-server ", -1}, {"client", 2}, {"-Jclient", 2},
      {"", 4}, {"-J", 4}, {"-J-J-client", -1}, {"-J-odd", -1}, {"-J-J-odd", 5}, {"-bogus", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindVmEntry(&vmTable, c.text), c.index);
  }
}

TEST_F(VmConfigTest, VmTypeDropsTheFirstCharacterWhateverItIs) {
  RuntimeHome home("-client KNOWN\nclient KNOWN\n KNOWN\n+x KNOWN\n");
  LoadTable(home);
  ASSERT_EQ(vmTable.count, 4);
  // In row order. "client" loses its c although it has no dash, and the empty name stays empty,
  // having no character to drop.
  const char* types[] = {"client", "lient", "", "x"};
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(VmTypeOf(&vmTable.entries[i]), types[i]);
  }
}
