// A GoogleTest fixture for tests that run dialogs from descriptions written as text, and
// dialog units of a running dialog.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "XUITestHarness.h"
#include "qlntest.h"

namespace xuitest {

class DescriptionTest : public testing::Test {
protected:
    // A description given as UTF-8 text, written to a file the dialog loads.
    std::wstring Describe(const std::string& xml) {
        std::wstring path = m_dir.File(L"dialog" + std::to_wstring(++m_files) + L".xml");
        EXPECT_TRUE(qlntest::WriteFileBytes(path, xml));
        return path;
    }

    ComScope m_com;
    qlntest::TempDir m_dir{L"xuidialog"};
    CRecordingEngine m_engine;
    int m_files = 0;
};

inline int Horizontal(CLoggingDialog& dialog, int units) { return dialog.UnitsToPixels(units, 0).x; }
inline int Vertical(CLoggingDialog& dialog, int units) { return dialog.UnitsToPixels(0, units).y; }

}  // namespace xuitest
