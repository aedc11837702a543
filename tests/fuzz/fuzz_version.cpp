// Fuzz target: the version comparison. The input holds two version texts
// separated by the first NUL byte (the second is empty without one); the
// core's order is compared with a model that splits both texts into digit
// strings.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_common.h"
#include "runtime/version.h"

namespace {

// The numbers of a version as digit strings without leading zeros.
std::vector<std::string> Numbers(const std::string& text) {
  std::vector<std::string> numbers;
  size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++;
    std::string digits = text.substr(start, i - start);
    digits.erase(0, digits.find_first_not_of('0') == std::string::npos ? digits.size()
                                                                       : digits.find_first_not_of('0'));
    numbers.push_back(digits);
    if (i + 1 < text.size() && (text[i] == '.' || text[i] == '_') && text[i + 1] >= '0' && text[i + 1] <= '9')
      i++;
    else
      break;
  }
  // 1.5 and later drop their "1.".
  if (numbers.size() >= 2 && numbers[0] == "1" &&
      (numbers[1].size() > 1 || (numbers[1].size() == 1 && numbers[1][0] >= '5')))
    numbers.erase(numbers.begin());
  return numbers;
}

int ModelOrder(const std::string& a, const std::string& b) {
  std::vector<std::string> x = Numbers(a), y = Numbers(b);
  for (size_t i = 0; i < x.size() || i < y.size(); i++) {
    std::string p = i < x.size() ? x[i] : "", q = i < y.size() ? y[i] : "";
    if (p.size() != q.size()) return p.size() < q.size() ? -1 : 1;
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

int Sign(int order) {
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input((const char*)data, size);
  size_t split = input.find('\0');
  // The core reads texts up to their NUL, as C strings.
  std::string a = input.substr(0, split);
  std::string b = split == std::string::npos ? "" : input.substr(split + 1);
  b = b.substr(0, b.find('\0'));

  int order = Sign(CompareVersions(a.c_str(), b.c_str()));
  int expected = ModelOrder(a, b);
  FUZZ_CHECK(order == expected, fuzz::Shown(a.c_str()) + " vs " + fuzz::Shown(b.c_str()) + ": " +
                                    std::to_string(order) + ", expected " + std::to_string(expected));
  FUZZ_CHECK(Sign(CompareVersions(b.c_str(), a.c_str())) == -order, "not antisymmetric");
  FUZZ_CHECK(CompareVersions(a.c_str(), a.c_str()) == 0, "a version differs from itself");
  FUZZ_CHECK(VersionAtLeast(a.c_str(), b.c_str()) == (order >= 0), "VersionAtLeast disagrees");
  FUZZ_CHECK(IsVersionText(a.c_str()) == (!a.empty() && a[0] >= '0' && a[0] <= '9'), "IsVersionText");
  return 0;
}
