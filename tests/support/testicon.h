// Icon files for the pack command's tests, made by the tests themselves: an
// ICO holding bitmaps of several sizes and depths and a 256-pixel PNG, each
// image a valid one of its kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestIconImage {
    unsigned size;      // width and height in pixels
    unsigned bitCount;  // 32, 24, 8 or 4 for a bitmap; a PNG is 32-bit RGBA
    bool png;
    bool entryLeavesDepthZero;  // the directory entry's planes and bit count are 0
};

// The ICO file of these images, in this order.
std::string MakeIconFile(const std::vector<TestIconImage>& images);

// The images the tests' icon holds: 16, 32 and 48 pixels as bitmaps of 32,
// 32 and 8 bits, and 256 pixels as a PNG whose entry leaves its depth 0.
std::vector<TestIconImage> TestIconImages();
