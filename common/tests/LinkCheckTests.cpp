// The test every address passes before a control hands it to the shell.
#include <string>

#include <gtest/gtest.h>

#include "LinkCheck.h"

namespace {

// Each row pairs an address with whether qln::MayOpenLink must accept it, and the row's name is
// streamed into the failure message so a failing row identifies itself.
TEST(LinkCheckTest, OnlyWebAndMailAddressesWithoutQuotesBlanksOrControlsUpToTheLimit) {
    // This prefix is padded with 'a' to exact lengths: 2,048 characters must pass and 2,049 must
    // fail, so the limit is inclusive at 2,048.
    const std::wstring web = L"https://example.com/";
    // Blanks and controls outside ASCII, such as the no-break space, the ideographic space and
    // U+0085, are refused like their ASCII kin. Scheme matching ignores case, but a scheme that is
    // not at the very start, lacks its colon or has nothing after it is refused.
    struct Case {
        const char* name;
        std::wstring address;
        bool opened;
    } cases[] = {
        {"http", L"http://example.com", true},
        {"https", L"https://example.com/a?b=c&d=%22e%22#f", true},
        {"mailto", L"mailto:someone@example.com", true},
        {"scheme in capitals", L"HTTPS://EXAMPLE.COM", true},
        {"scheme in mixed case", L"MailTo:someone@example.com", true},
        {"2,048 characters", web + std::wstring(2048 - web.size(), L'a'), true},
        {"2,049 characters", web + std::wstring(2049 - web.size(), L'a'), false},
        {"100,000 characters", web + std::wstring(100000, L'a'), false},
        {"quote breaking out of the handler's argument", L"https://x\" & calc.exe & \"", false},
        {"quote at the end", L"https://x\"", false},
        {"blank", L"https://x y", false},
        {"no-break space", L"https://x\u00A0y", false},
        {"ideographic space", L"https://x\u3000y", false},
        {"tab", L"https://x\ty", false},
        {"line feed", L"https://x\ny", false},
        {"carriage return", L"https://x\r", false},
        {"delete", L"https://x\x7Fy", false},
        {"C1 control", L"https://x\x85y", false},
        {"javascript", L"javascript:alert(1)", false},
        {"file", L"file:///c:/windows/notepad.exe", false},
        {"program", L"calc.exe", false},
        {"scheme without a colon", L"https//example.com", false},
        {"scheme alone", L"https://", false},
        {"mailto alone", L"mailto:", false},
        {"scheme inside", L"x https://example.com", false},
        {"empty", L"", false},
    };
    // Each address is passed as a wide C string. A null pointer is checked separately and must
    // give false.
    for (const Case& c : cases) EXPECT_EQ(c.opened, qln::MayOpenLink(c.address.c_str())) << c.name;
    EXPECT_FALSE(qln::MayOpenLink(nullptr));
}

}  // namespace
