/*
 * Compares a top-down BGRA rendering with a stored PNG golden, or writes the rendering as the
 * golden when QLN_UPDATE_GOLDEN starts with '1'. Matches loads the golden, checks its size, then
 * counts pixels whose compared channels differ by more than the tolerance outside the known areas.
 * When pixels differ it saves the rendering beside the run's screenshots, using the same save path
 * that writes goldens. A line naming the image in known-differences.txt turns any count into a
 * pass; otherwise the count is held against a share of the pixel total.
 */
#include "GoldenImage.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "VmDIB.h"
#include "qlntest.h"

namespace qlntest {

namespace {

// Widens byte by byte, so only ASCII names come out as the same characters.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// PNG keeps straight alpha.
std::vector<BYTE> Straight(const BYTE* bgra, int width, int height, int stride) {
    // Un-premultiplies each pixel into a tightly packed buffer, rounding to nearest and clamping
    // to 255. A pixel of alpha 0 becomes all zero. Example: colour 64 at alpha 128 gives
    // (64*255+64)/128 = 128.
    std::vector<BYTE> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const BYTE* p = bgra + size_t(y) * stride + size_t(x) * 4;
            BYTE* q = &pixels[(size_t(y) * width + x) * 4];
            const unsigned a = p[3];
            for (int c = 0; c < 3; ++c) q[c] = a ? BYTE(std::min(255u, (p[c] * 255u + a / 2) / a)) : 0;
            q[3] = BYTE(a);
        }
    }
    return pixels;
}

// PtInRect excludes the right and bottom edges, so an area covers left<=x<right and top<=y<bottom
// in top-down coordinates.
bool InKnownArea(const GoldenRules& rules, int x, int y) {
    const POINT point = {x, y};
    for (const KnownArea& known : rules.knownAreas) {
        if (PtInRect(&known.area, point)) return true;
    }
    return false;
}

}  // namespace

std::wstring GoldenImages::PathOf(const std::string& name) const { return m_folder + L"\\" + Wide(name) + L".png"; }

// Returns what follows "name " on the first line starting with the name and a space, or an empty
// string when no line matches. A line of the name and a space with no reason also yields empty
// text, so it does not count as known.
std::string GoldenImages::KnownDifference(const std::string& name) const {
    std::string text;
    ReadFileBytes(m_folder + L"\\known-differences.txt", &text);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, name.size() + 1, name + " ") == 0) return line.substr(name.size() + 1);
    }
    return std::string();
}

testing::AssertionResult GoldenImages::Matches(const std::string& name, const void* bgra, int width, int height,
                                               int stride, const GoldenRules& rules) const {
    const BYTE* actual = static_cast<const BYTE*>(bgra);
    // With alpha rules the saved PNG gets straight alpha; otherwise the pixels are written as
    // given, with their own stride.
    auto save = [&](const std::wstring& path) {
        if (!rules.alpha) return WritePng(path, actual, width, height, stride);
        const std::vector<BYTE> straight = Straight(actual, width, height, stride);
        return WritePng(path, straight.data(), width, height, width * 4, true);
    };
    const char* update = getenv("QLN_UPDATE_GOLDEN");
    // On update no comparison is made and the known-differences list is not read.
    if (update && *update == '1') {
        if (save(PathOf(name))) return testing::AssertionSuccess();
        return testing::AssertionFailure() << name << ": the golden could not be written";
    }
    const std::string actualName = name + "-actual.png";
    const std::wstring actualPath = ScreenshotFolder() + L"\\" + Wide(actualName);
    CVmDIB golden;  // bottom-up and premultiplied after loading
    if (!golden.LoadFromFile(PathOf(name).c_str())) {
        save(actualPath);
        return testing::AssertionFailure() << name << ": no golden; this run's picture is " << actualName;
    }
    if (golden.GetWidth() != width || golden.GetHeight() != height) {
        save(actualPath);
        return testing::AssertionFailure() << name << ": golden is " << golden.GetWidth() << "x" << golden.GetHeight()
                                           << ", the rendering " << width << "x" << height;
    }
    const int channels = rules.alpha ? 4 : 3;
    int differing = 0;
    std::string first;
    for (int y = 0; y < height; ++y) {
        // The golden is bottom-up with rows of width*4 bytes, so top-down row y is read from
        // golden row height-1-y.
        const BYTE* want = golden.GetBits() + size_t(height - 1 - y) * width * 4;
        const BYTE* got = actual + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            bool same = true;
            // Alpha is compared only when rules.alpha is set; the loop stops at the first channel
            // outside the tolerance.
            for (int c = 0; c < channels && same; ++c) same = abs(want[x * 4 + c] - got[x * 4 + c]) <= rules.tolerance;
            if (same || InKnownArea(rules, x, y)) continue;
            // Only the first differing pixel's position is kept for the message.
            if (!differing++) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    // The picture is saved whenever pixels differ, even when the known-differences list then lets
    // the test pass.
    if (differing) save(actualPath);
    const std::string known = KnownDifference(name);
    if (!known.empty()) {
        std::cout << "[ KNOWN    ] " << name << ": " << differing << " pixels differ; " << known << "\n";
        return testing::AssertionSuccess();
    }
    // The share is truncated: 0.001 of a 200x100 picture allows 20 pixels, and a share of 0 allows
    // none.
    const int allowed = static_cast<int>(rules.allowedShare * width * height);
    if (differing <= allowed) return testing::AssertionSuccess();
    return testing::AssertionFailure() << name << ": " << differing << " pixels differ (" << allowed
                                       << " allowed, tolerance " << rules.tolerance << "), the first at " << first
                                       << "; this run's picture is " << actualName;
}

}  // namespace qlntest
