// Golden images: a rendering compared with a checked-in PNG, with a stated tolerance and
// two ways to accept a difference for now.
//
// Goldens are PNGs in one folder per test area. Running with QLN_UPDATE_GOLDEN=1 writes
// each rendering as its golden instead of comparing. A rendering that differs is saved as
// <name>-actual.png among the run's screenshots. A difference is accepted either by
// listing the image in <folder>\known-differences.txt ("name reason", one per line: it
// is reported and passes) or by a known area in the rules (pixels inside never count).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlntest {

// A part of the picture allowed to differ, and why.
struct KnownArea {
    RECT area;
    const char* why;
};

struct GoldenRules {
    int tolerance = 0;         // largest difference of one channel that still counts as equal
    bool alpha = false;        // premultiplied pixels whose alpha counts; else colour only
    double allowedShare = 0;   // share of the pixels that may differ
    std::vector<KnownArea> knownAreas;
};

class GoldenImages {
public:
    explicit GoldenImages(std::wstring folder) : m_folder(std::move(folder)) {}

    // Compares 32-bit top-down BGRA pixels with <folder>\<name>.png.
    testing::AssertionResult Matches(const std::string& name, const void* bgra, int width, int height, int stride,
                                     const GoldenRules& rules) const;

    std::wstring PathOf(const std::string& name) const;

private:
    std::string KnownDifference(const std::string& name) const;

    std::wstring m_folder;
};

}  // namespace qlntest
