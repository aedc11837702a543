// Comparing Java versions without turning their numbers into integers: a
// version text may hold any number of numbers of any length.
#include <string.h>

#include "runtime/version.h"

static bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Walks the numbers of a version text, one at a time.
struct VersionCursor {
    const char* next;  // borrows the caller's text; NULL once the numbers end
};

// The next number of the version as a digit string without leading zeros
// (0 has the empty string). Returns false when the numbers have ended.
static bool NextNumber(VersionCursor* cursor, const char** digits, size_t* length) {
    const char* p = cursor->next;
    if (p == NULL || !IsDigit(*p)) {
        cursor->next = NULL;
        return false;
    }
    while (*p == '0') p++;
    *digits = p;
    while (IsDigit(*p)) p++;
    *length = (size_t)(p - *digits);
    cursor->next = (*p == '.' || *p == '_') && IsDigit(p[1]) ? p + 1 : NULL;
    return true;
}

static int CompareDigits(const char* a, size_t aLength, const char* b, size_t bLength) {
    if (aLength != bLength) return aLength < bLength ? -1 : 1;
    int order = memcmp(a, b, aLength);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// A cursor at the version's first number that counts: "1.8.0" starts at 8.
static VersionCursor StartVersion(const char* text) {
    VersionCursor cursor = {text};
    VersionCursor probe = cursor;
    const char* first;
    const char* second;
    size_t firstLength, secondLength;
    if (NextNumber(&probe, &first, &firstLength) && firstLength == 1 && first[0] == '1') {
        VersionCursor afterFirst = probe;
        if (NextNumber(&probe, &second, &secondLength) &&
            CompareDigits(second, secondLength, "5", 1) >= 0)
            cursor = afterFirst;
    }
    return cursor;
}

bool IsVersionText(const char* text) {
    return IsDigit(text[0]);
}

int CompareVersions(const char* a, const char* b) {
    VersionCursor left = StartVersion(a);
    VersionCursor right = StartVersion(b);
    for (;;) {
        const char* leftDigits = "";
        const char* rightDigits = "";
        size_t leftLength = 0, rightLength = 0;
        bool leftMore = NextNumber(&left, &leftDigits, &leftLength);
        bool rightMore = NextNumber(&right, &rightDigits, &rightLength);
        if (!leftMore && !rightMore) return 0;
        int order = CompareDigits(leftDigits, leftLength, rightDigits, rightLength);
        if (order != 0) return order;
    }
}

bool VersionAtLeast(const char* version, const char* minimum) {
    return CompareVersions(version, minimum) >= 0;
}
