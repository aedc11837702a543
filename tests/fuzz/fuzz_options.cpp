// Fuzz target: the argument rewriting of jpif mode, the VM selection and
// the launcher's option parser, over arbitrary argument vectors, in the
// order a launch runs them.
//
// Input: one control byte, then texts separated by NUL bytes.
//   control & 7   number of jpif rows minus one (1 to 8 rows, taken from
//                 the first texts; "1.4" when there is no text at all)
//   control & 8   JDK_ALTERNATE_VM is "altvm"
//   control & 16  the next text is argv[0] (else "/opt/app/bin/launcher")
// The remaining texts are the user's arguments. A row "$JARS_PATH$" stands
// for the jars path.
//
// The VM table comes from a fixed jvm.cfg with every kind of row, aliases
// that resolve, one that names nothing, a cycle, a self-alias and an entry
// with an empty name. Linked with -Wl,--wrap=exit (fuzz_exit.h): the VM
// selection ends the launch for an ERROR VM and an alias it cannot
// resolve.
#include <sanitizer/allocator_interface.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "appdesc/appdesc.h"
#include "fuzz_common.h"
#include "fuzz_exit.h"
#include "help/help.h"
#include "runtime/runtime.h"
#include "vmstart/vmstart.h"

namespace {

const char vmConfig[] =
    "# every kind of row\n"
    "-server KNOWN\n"
    "-client ALIASED_TO -server\n"
    "-hotspot ALIASED_TO -client\n"
    "-classic WARN\n"
    "-native ERROR\n"
    "-towarn ALIASED_TO -classic\n"
    "-toerror ALIASED_TO -native\n"
    "-dangling ALIASED_TO -missing\n"
    "-loop1 ALIASED_TO -loop2\n"
    "-loop2 ALIASED_TO -loop1\n"
    "-self ALIASED_TO -self\n"
    "-viaj ALIASED_TO -J-server\n"
    " KNOWN\n"
    "-toempty ALIASED_TO -J\n"
    "-zero KNOWN\n"
    "-Xint KNOWN\n"
    "-cp KNOWN\n"
    "main KNOWN\n";

char jarsPathText[] = "/opt/app/bin/patch.jar:/opt/app/bin/app.jar";
char defaultProgram[] = "/opt/app/bin/launcher";
char defaultSelector[] = "1.4";
const char* const jarsPlaceholder = "$JARS_PATH$";

// The state of one launch, as the launch sequence holds it.
VmTable vmTable;
RuntimeRelease noRelease = {nullptr, nullptr};
LaunchFacts facts = {nullptr, &vmTable, &noRelease, nullptr};
JpifRows jpifRows;
VmOptionList optionList;
LaunchTarget launchTarget;

// The VM types SelectVmType may answer with for this table.
bool IsTableType(const char* type) {
  for (int i = 0; i < vmTable.count; i++) {
    if (strcmp(VmTypeOf(&vmTable.entries[i]), type) == 0) return true;
  }
  return false;
}

std::string ShownVector(int argc, char** argv) {
  std::string text = "[";
  for (int i = 0; i < argc; i++) text += (i ? " " : "") + fuzz::Shown(argv[i]);
  return text + "]";
}

void ResetState() {
  free(optionList.options);
  optionList = VmOptionList{};
  launchTarget = LaunchTarget{};
  facts.launcherName = nullptr;
  for (int i = 0; i < maxJpifRows; i++) jpifRows.rows[i] = nullptr;
  jpifRows.count = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  FUZZ_CHECK(ParseVmConfig(vmConfig, strlen(vmConfig), "/fuzz/lib/jvm.cfg", &vmTable) == 18,
             "the fixed table has 18 entries");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ResetState();
  const uint8_t control = data[0];
  const char* alternateVm = (control & 8) ? "altvm" : nullptr;

  // Every text lives in one buffer, so that the harness can tell the
  // caller's texts from the blocks the core allocated.
  std::vector<char> buffer(data + 1, data + size);
  buffer.push_back(0);
  const char* bufferStart = buffer.data();
  const char* bufferEnd = bufferStart + buffer.size();
  std::vector<char*> texts;
  if (size > 1) {
    for (size_t at = 0; at < buffer.size(); at += strlen(&buffer[at]) + 1) texts.push_back(&buffer[at]);
  }
  size_t next = 0;
  int rowCount = 1 + (control & 7);
  if (texts.empty()) {
    jpifRows.rows[0] = defaultSelector;
    rowCount = 1;
  } else {
    if ((size_t)rowCount > texts.size()) rowCount = (int)texts.size();
    for (int i = 0; i < rowCount; i++) jpifRows.rows[i] = texts[next++];
  }
  jpifRows.count = rowCount;
  std::vector<char*> original;
  original.push_back((control & 16) && next < texts.size() ? texts[next++] : defaultProgram);
  while (next < texts.size()) original.push_back(texts[next++]);
  std::vector<char*> userVector = original;
  userVector.push_back(nullptr);

  // ---- jpif mode: the rows stand before the user's arguments
  int argc = (int)original.size();
  char** argv = userVector.data();
  StartMode mode;
  FUZZ_CHECK(ChooseStartMode(defaultProgram, &jpifRows, jarsPathText, ArgVector{argc, argv}, &mode),
             "jpif mode not chosen");
  argc = mode.args.count;
  argv = mode.args.values;
  char** rebuilt = argv;
  FUZZ_CHECK(mode.selector.text == jpifRows.rows[0] && mode.selector.kind == selectorAsWritten,
             "the selector is not row 1");
  std::vector<char*> expectedRebuilt;
  expectedRebuilt.push_back(original[0]);
  for (int k = 1; k < rowCount; k++)
    expectedRebuilt.push_back(strcmp(jpifRows.rows[k], jarsPlaceholder) == 0 ? jarsPathText : jpifRows.rows[k]);
  expectedRebuilt.insert(expectedRebuilt.end(), original.begin() + 1, original.end());
  FUZZ_CHECK(argc == (int)expectedRebuilt.size(), "the rebuilt vector has " + std::to_string(argc) +
                                                      " entries, expected " +
                                                      std::to_string(expectedRebuilt.size()));
  for (int i = 0; i < argc; i++) FUZZ_CHECK(rebuilt[i] == expectedRebuilt[i], "rebuilt entry " + std::to_string(i));
  FUZZ_CHECK(rebuilt[argc] == nullptr, "the rebuilt vector does not end in NULL");

  // ---- VM selection: takes out the VM-selecting options
  const char* vmType = nullptr;
  int status = 0;
  bool selected = fuzz::CallCatchingExit(
      [&] {
        VmSelection selection = SelectVmType(&vmTable, ArgVector{argc, argv}, alternateVm, false);
        vmType = selection.vmType;
        argc = selection.args.count;
        argv = selection.args.values;
      },
      &status);
  if (!selected) {
    FUZZ_CHECK(status == 1, "the VM selection ended with status " + std::to_string(status));
    free(rebuilt);
    return 0;
  }
  char** selectedVector = argv;
  FUZZ_CHECK(vmType != nullptr, "no VM type");
  bool typeFromOption = false;
  for (size_t i = 1; i < expectedRebuilt.size(); i++) {
    const char* text = expectedRebuilt[i];
    const char* rest = strncmp(text, "-XXaltjvm=", 10) == 0     ? text + 10
                       : strncmp(text, "-J-XXaltjvm=", 12) == 0 ? text + 12
                                                                : nullptr;
    if (rest != nullptr && rest == vmType) typeFromOption = true;
  }
  FUZZ_CHECK(IsTableType(vmType) || strcmp(vmType, "altvm") == 0 || typeFromOption,
             "VM type " + fuzz::Shown(vmType) + " from " + ShownVector((int)expectedRebuilt.size(), expectedRebuilt.data()));
  FUZZ_CHECK(argc >= 1 && argc <= (int)expectedRebuilt.size() && argv[argc] == nullptr,
             "the vector after the VM selection has " + std::to_string(argc) + " entries");
  // What is left is the rebuilt vector with some options taken out, in order.
  for (int i = 0, j = 0; i < argc; i++, j++) {
    while (j < (int)expectedRebuilt.size() && expectedRebuilt[j] != argv[i]) j++;
    FUZZ_CHECK(j < (int)expectedRebuilt.size(),
               "entry " + std::to_string(i) + " after the VM selection is not from the vector, or out of order");
  }
  FUZZ_CHECK(argv[0] == original[0], "the program name moved");

  // ---- the launcher's options
  facts.launcherName = strrchr(argv[0], '/') != nullptr ? strrchr(argv[0], '/') + 1 : argv[0];
  argv++;
  argc--;
  AddClassPathOption(&optionList, ".");
  char* jarFile = nullptr;
  char* className = nullptr;
  int parseStatus = -1;
  const char* missingValue = nullptr;
  bool goOn = false;
  int appArgc = argc;
  char** appArgv = argv;
  bool returned = fuzz::CallCatchingExit(
      [&] {
        ArgVector app = {appArgc, appArgv};
        goOn = ParseLauncherOptions(ArgVector{argc, argv}, &facts, &optionList, &launchTarget, &app, &parseStatus,
                                    &missingValue);
        appArgc = app.count;
        appArgv = app.values;
        jarFile = launchTarget.jarFile;
        className = launchTarget.className;
      },
      &status);
  FUZZ_CHECK(returned, "the option parser ended the process with status " + std::to_string(status));
  if (!goOn) {
    FUZZ_CHECK(parseStatus == 0 || parseStatus == 1, "status " + std::to_string(parseStatus));
    FUZZ_CHECK(missingValue == nullptr || (parseStatus == 1 && missingValue[0] != '\0'),
               "a missing value's message with status " + std::to_string(parseStatus));
  } else {
    FUZZ_CHECK(missingValue == nullptr, "a missing value's message, and the launch goes on");
    FUZZ_CHECK(appArgc >= 0 && appArgv >= argv && appArgv + appArgc == argv + argc &&
                   appArgv[appArgc] == nullptr,
               "the application arguments are not the end of the vector");
    FUZZ_CHECK(jarFile == nullptr || className == nullptr, "both a jar and a class");
    const char* target = jarFile != nullptr ? jarFile : className;
    if (target != nullptr) {
      FUZZ_CHECK(appArgv > argv && appArgv[-1] == target, "the class or jar is not the entry before the arguments");
      FUZZ_CHECK(!launchTarget.versionOnly, "a class after -version");
    }
    if (jarFile != nullptr) AddClassPathOption(&optionList, jarFile);
    int before = optionList.count;
    AddCommandProperty(&optionList, &launchTarget, ArgVector{appArgc, appArgv});
    if (target != nullptr) {
      std::string command = std::string("-Dsun.java.command=") + target;
      for (int i = 0; i < appArgc; i++) command += std::string(" ") + appArgv[i];
      FUZZ_CHECK(optionList.count == before + 1 && command == optionList.options[optionList.count - 1].optionString,
                 "command property " + fuzz::Shown(optionList.options[optionList.count - 1].optionString) +
                     ", expected " + fuzz::Shown(command));
    } else {
      FUZZ_CHECK(optionList.count == before, "a command property without a class or jar");
    }
  }

  FUZZ_CHECK(optionList.count >= 1 && optionList.count <= optionList.capacity && optionList.options != nullptr,
             "option list of " + std::to_string(optionList.count) + " in " + std::to_string(optionList.capacity));
  FUZZ_CHECK(strcmp(optionList.options[0].optionString, "-Djava.class.path=.") == 0, "the first option moved");
  std::set<const char*> freed;
  for (int i = 0; i < optionList.count; i++) {
    char* option = optionList.options[i].optionString;
    FUZZ_CHECK(option != nullptr && optionList.options[i].extraInfo == nullptr, "option " + std::to_string(i));
    FUZZ_CHECK(option[0] == '-', "option " + std::to_string(i) + " " + fuzz::Shown(option));
    // The options the core formatted are freed here, so that memory stays
    // flat; the caller's texts and the core's constant texts are not.
    bool callerText = option >= bufferStart && option < bufferEnd;
    if (!callerText && option != jarsPathText && __sanitizer_get_ownership(option) &&
        freed.insert(option).second)
      free(option);
  }
  free(selectedVector);
  free(rebuilt);
  ResetState();
  return 0;
}
