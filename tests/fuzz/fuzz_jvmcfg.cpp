// Fuzz target: the jvm.cfg reader. The input is a jvm.cfg file's bytes;
// the harness gives ParseVmConfig the text the hosts' text read makes of
// them, from memory, and the table is compared with the entries a model of
// the format gives. A table with entries is then used as the launcher uses
// it: the usage text lists it, and each of its first entries is selected
// by name through SelectVmType, whose answer (a VM type, or the end of the
// launch) is compared with a model of the alias rules. Linked with
// -Wl,--wrap=exit (fuzz_exit.h).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_common.h"
#include "fuzz_exit.h"
#include "help/help.h"
#include "runtime/runtime.h"
#include "vmstart/vmstart.h"

namespace {

VmTable vmTable;
RuntimeRelease noRelease = {nullptr, nullptr};
LaunchFacts facts = {"java", &vmTable, &noRelease, nullptr};

struct Entry {
  std::string name;
  VmKind kind;
  std::string alias;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

size_t SkipBlanks(const std::string& text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) at++;
  return at;
}

size_t SkipToken(const std::string& text, size_t at) {
  while (at < text.size() && !IsBlank(text[at])) at++;
  return at;
}

// The entries the core should store: comment lines left out; a row whose
// type word or alias is missing is skipped; a keyword counts by its first
// characters (IGNORE after the other four); an unknown word reads as KNOWN.
std::vector<Entry> ExpectedEntries(const uint8_t* data, size_t size) {
  static const struct {
    const char* keyword;
    VmKind kind;
  } keywords[] = {{"KNOWN", KNOWN}, {"ALIASED_TO", ALIASED_TO}, {"WARN", WARN}, {"ERROR", ERROR},
                  {"IGNORE", IGNORE}};
  std::vector<Entry> entries;
  for (const std::string& row : fuzz::TextLines(data, size)) {
    if (!row.empty() && row[0] == '#') continue;
    size_t nameEnd = SkipToken(row, 0);
    size_t word = SkipBlanks(row, nameEnd);
    if (word == row.size()) continue;
    Entry entry{row.substr(0, nameEnd), KNOWN, ""};
    for (const auto& k : keywords) {
      if (row.compare(word, strlen(k.keyword), k.keyword) == 0) {
        entry.kind = k.kind;
        break;
      }
    }
    if (entry.kind == ALIASED_TO) {
      size_t alias = SkipBlanks(row, SkipToken(row, word));
      size_t aliasEnd = SkipToken(row, alias);
      if (alias == aliasEnd) continue;
      entry.alias = row.substr(alias, aliasEnd - alias);
    }
    entries.push_back(entry);
  }
  return entries;
}

std::string Describe(const Entry& e) {
  static const char* const kinds[] = {"KNOWN", "ALIASED_TO", "WARN", "ERROR", "IGNORE"};
  std::string text = fuzz::Shown(e.name) + " " + kinds[e.kind];
  if (e.kind == ALIASED_TO) text += " " + fuzz::Shown(e.alias);
  return text;
}

std::string TypeOf(const std::string& name) {
  return name.empty() ? name : name.substr(1);
}

int Find(const std::vector<Entry>& entries, std::string text) {
  if (text.compare(0, 2, "-J") == 0) text = text.substr(2);
  for (size_t i = 0; i < entries.size(); i++) {
    if (entries[i].name == text) return (int)i;
  }
  return -1;
}

// What selecting the VM by "launcher <option> Main" gives.
struct Selection {
  bool ends;         // the launch ends (status 1)
  std::string type;  // else the VM type
};

Selection ExpectedSelection(const std::vector<Entry>& entries, const std::string& option) {
  std::string defaultType = TypeOf(entries[0].name);
  if (option.empty() || option[0] != '-' || option == "-cp" || option == "-classpath")
    return {false, defaultType};
  int selected = Find(entries, option);
  if (selected < 0) {
    if (option.compare(0, 10, "-XXaltjvm=") == 0) return {false, option.substr(10)};
    if (option.compare(0, 12, "-J-XXaltjvm=") == 0) return {false, option.substr(12)};
    return {false, defaultType};
  }
  std::vector<bool> visited(entries.size(), false);
  while (entries[selected].kind == ALIASED_TO) {
    visited[selected] = true;
    int next = Find(entries, entries[selected].alias);
    if (next < 0 || visited[next]) return {true, ""};
    selected = next;
  }
  if (entries[selected].kind == WARN || entries[selected].kind == IGNORE) return {false, defaultType};
  if (entries[selected].kind == ERROR) return {true, ""};
  return {false, TypeOf(entries[selected].name)};
}

void CheckSelection(const std::vector<Entry>& entries, const std::string& option) {
  Selection expected = ExpectedSelection(entries, option);
  std::vector<char> optionText(option.begin(), option.end());
  optionText.push_back(0);
  char program[] = "java";
  char mainClass[] = "Main";
  char* vector[] = {program, optionText.data(), mainClass, nullptr};
  int argc = 3;
  char** argv = vector;
  const char* vmType = nullptr;
  int status = 0;
  bool returned = fuzz::CallCatchingExit(
      [&] {
        VmSelection selection = SelectVmType(&vmTable, ArgVector{argc, argv}, nullptr, false);
        vmType = selection.vmType;
        argc = selection.args.count;
        argv = selection.args.values;
      },
      &status);
  std::string context = "selecting with " + fuzz::Shown(option) + ": ";
  if (!returned) {
    FUZZ_CHECK(expected.ends, context + "the launch ended, expected VM type " +
                                  fuzz::Shown(expected.type));
    FUZZ_CHECK(status == 1, context + "exit status " + std::to_string(status));
    return;
  }
  FUZZ_CHECK(!expected.ends, context + "VM type " + fuzz::Shown(vmType) +
                                     ", expected the launch to end");
  FUZZ_CHECK(vmType != nullptr && expected.type == vmType,
             context + "VM type " + fuzz::Shown(vmType) + ", expected " + fuzz::Shown(expected.type));
  FUZZ_CHECK(argc >= 1 && argc <= 3 && argv[argc] == nullptr && argv[0] == program,
             context + "a broken vector of " + std::to_string(argc));
  free(argv);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string read = fuzz::AsTextRead(data, size);
  uint8_t* text = fuzz::ExactCopy(read.data(), read.size());
  vmTable = VmTable{nullptr, 0, 0};
  int count = ParseVmConfig((const char*)text, read.size(), "/fuzz/lib/jvm.cfg", &vmTable);
  free(text);

  std::vector<Entry> expected = ExpectedEntries(data, size);
  FUZZ_CHECK(count == vmTable.count, "returned " + std::to_string(count) + ", table holds " +
                                         std::to_string(vmTable.count));
  FUZZ_CHECK(count >= 0 && count <= vmTable.capacity,
             "count " + std::to_string(count) + ", capacity " + std::to_string(vmTable.capacity));
  FUZZ_CHECK(count == (int)expected.size(), "entry count " + std::to_string(count) +
                                                ", expected " + std::to_string(expected.size()));
  for (int i = 0; i < count; i++) {
    const VmEntry& entry = vmTable.entries[i];
    std::string index = "entry " + std::to_string(i) + ": ";
    FUZZ_CHECK(entry.name != nullptr, index + "no name");
    FUZZ_CHECK(entry.kind == expected[i].kind && expected[i].name == entry.name,
               index + fuzz::Shown(entry.name) + " kind " + std::to_string(entry.kind) +
                   ", expected " + Describe(expected[i]));
    if (entry.kind == ALIASED_TO) {
      FUZZ_CHECK(entry.alias != nullptr && expected[i].alias == entry.alias,
                 index + "alias " + fuzz::Shown(entry.alias) + ", expected " +
                     Describe(expected[i]));
    } else {
      FUZZ_CHECK(entry.alias == nullptr, index + "an alias on a row of another kind");
    }
    FUZZ_CHECK(TypeOf(expected[i].name) == VmTypeOf(&entry), index + "type " +
                                                                   fuzz::Shown(VmTypeOf(&entry)));
  }

  if (count > 0) {
    ShowUsage(&facts);
    for (int i = 0; i < count && i < 8; i++) CheckSelection(expected, expected[i].name);
    // An entry named through -J, and an alternate VM option.
    CheckSelection(expected, "-J" + expected[0].name);
    CheckSelection(expected, "-XXaltjvm=" + TypeOf(expected[count - 1].name));
  }

  // The release leaves the table empty for the next run, with nothing of
  // this one kept: memory stays flat over millions of runs.
  ReleaseVmTable(&vmTable);
  return 0;
}
