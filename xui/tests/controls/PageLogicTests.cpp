// The arithmetic of the page and list controls, without windows: flexible column widths,
// column orders from outside, gradient bands, mnemonics and quoted paths.
#include <gtest/gtest.h>

#include <vector>

#include "XUIChoosers.h"
#include "XUIList.h"
#include "XUITabSwitcher.h"
#include "XUIText.h"

namespace {

TEST(PageLogic, FlexibleColumnsShareWhatFixedOnesLeave) {
    struct Case {
        int available;
        std::vector<int> sizes, flex, widths;
    };
    const Case cases[] = {
        {400, {100, 0, 0}, {0, 1, 2}, {100, 100, 200}},
        {301, {0, 0}, {1, 1}, {150, 150}},   // the remainder stays unused
        {50, {100, 30}, {0, 1}, {100, 0}},   // no room: never negative
        {-20, {0, 7}, {1, 0}, {0, 7}},       // a list narrower than its scroll bar
        {400, {80, 90}, {0, 0}, {80, 90}},   // nothing flexible divides nothing
    };
    for (const Case& c : cases) {
        std::vector<int> widths(c.sizes.size(), -1);
        CXUIList::SplitFlexWidths(c.available, c.sizes.data(), c.flex.data(), static_cast<int>(c.sizes.size()),
                                  widths.data());
        EXPECT_EQ(c.widths, widths) << "available " << c.available;
    }
}

TEST(PageLogic, ColumnOrdersMustBePermutations) {
    const struct {
        std::vector<int> order;
        bool permutation;
    } cases[] = {{{}, true}, {{0}, true}, {{2, 0, 1}, true}, {{1, 1}, false}, {{0, 2}, false}, {{-1, 0}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.permutation, CXUIList::IsPermutation(c.order.data(), static_cast<int>(c.order.size())));
}

TEST(PageLogic, GradientBandsCoverTheRowsFromTopToBottomColour) {
    CXUITabSwitcher::GradientBand bands[256];
    // Four steps of blue over 8 rows: two rows each, colours 0, 1, 2, 3.
    ASSERT_EQ(4, CXUITabSwitcher::GradientBands(10, 8, RGB(0, 0, 0), RGB(0, 0, 4), bands, 256));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(10 + 2 * i, bands[i].top);
        EXPECT_EQ(12 + 2 * i, bands[i].bottom);
        EXPECT_EQ(RGB(0, 0, i), bands[i].colour);
    }
    // Equal colours: as many bands as the largest component, all that colour; black 255.
    EXPECT_EQ(200, CXUITabSwitcher::GradientBands(0, 20, RGB(200, 10, 10), RGB(200, 10, 10), bands, 256));
    EXPECT_EQ(RGB(200, 10, 10), bands[199].colour);
    EXPECT_EQ(20, bands[199].bottom);
    EXPECT_EQ(255, CXUITabSwitcher::GradientBands(0, 20, 0, 0, bands, 256));
    // Falling components.
    CXUITabSwitcher::GradientBands(0, 10, RGB(10, 0, 0), RGB(0, 0, 0), bands, 256);
    EXPECT_EQ(RGB(1, 0, 0), bands[9].colour);
    EXPECT_EQ(RGB(255, 20, 20), CXUITabSwitcher::AdjustColor(RGB(250, 0, 0), 20));
    EXPECT_EQ(RGB(0, 0, 5), CXUITabSwitcher::AdjustColor(RGB(10, 20, 25), -20));
}

TEST(PageLogic, MnemonicsAndQuotedPaths) {
    EXPECT_TRUE(xui::HasMnemonic(L"A&uto-hide", 'U'));
    EXPECT_TRUE(xui::HasMnemonic(L"&options", 'O'));
    EXPECT_FALSE(xui::HasMnemonic(L"A&uto &Hide", 'H'));  // the first "&" only
    EXPECT_FALSE(xui::HasMnemonic(L"Ends with &", 'x'));
    EXPECT_FALSE(xui::HasMnemonic(nullptr, 'a'));
    EXPECT_EQ(L"\"C:\\My Skins\\a.zip\"", xui::QuoteSpaces(L"C:\\My Skins\\a.zip"));
    EXPECT_EQ(L"C:\\skins\\a.zip", xui::QuoteSpaces(L"C:\\skins\\a.zip"));
}

}  // namespace
