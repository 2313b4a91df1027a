// The installing page's texts, as the shell writes them in English.
#include <gtest/gtest.h>

#include "TransferTexts.h"

TEST(TransferTextsTest, SpeedAndTimeLeft) {
    EXPECT_EQ(SpeedText(2048), L"2.00 KB/sec");
    EXPECT_EQ(SpeedText(0), L"0 bytes/sec");
    EXPECT_EQ(TimeLeftText(-1), L"");  // not known yet
    EXPECT_EQ(TimeLeftText(0), L"0 sec");
    EXPECT_EQ(TimeLeftText(125), L"2 min");  // one significant digit
    EXPECT_EQ(ByteSizeText(5ull * 1024 * 1024 * 1024), L"5.00 GB");  // past 32 bits
}
