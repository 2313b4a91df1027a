// The XUI list's row operations: rows appended with data and images, texts, counts and
// data past the end, and -1 whenever there is no list window this thread may use.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <thread>

#include "XUILabels.h"
#include "XUIList.h"
#include "XUITestFixture.h"

namespace {

using xuitest::CLoggingDialog;
using ListItemsTest = xuitest::DescriptionTest;

// The list has two columns so that SetItemText has a subitem 1, the "Type" column, to write to.
const char kList[] = R"(<dialog><list id="l" view="report" useIcons="true">
  <listcol caption="Name" size="8"/><listcol caption="Type" size="8"/>
</list></dialog>)";

// Every operation answers -1 without a window it may use.
void ExpectNoWindow(CXUIList* list) {
    EXPECT_EQ(-1, list->AppendItem(L"row", 1, -1));
    EXPECT_EQ(-1, list->SetItemText(0, 1, L"text"));
    EXPECT_EQ(-1, list->DeleteAllItems());
    EXPECT_EQ(-1, list->GetItemCount());
    // Negative data can be stored (see -3 below), so a row whose data is -1 reads the same as a
    // missing window or row.
    EXPECT_EQ(-1, list->GetItemData(0));
}

int ImageOf(HWND list, int item) {
    LVITEMW record = {};
    record.mask = LVIF_IMAGE;
    record.iItem = item;
    // Preset to a value the list would not store, so a failed LVM_GETITEMW shows as 12345 rather
    // than passing as image 0.
    record.iImage = 12345;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record));
    return record.iImage;
}

TEST_F(ListItemsTest, RowsAreAppendedReadAndCleared) {
    CLoggingDialog dialog(Describe(kList).c_str(), &m_engine);
    CXUIList* list = nullptr;
    // The step runs inside DoModal, while the list window exists on this thread. The pointer is
    // kept outside to check the list after the dialog ends.
    dialog.steps.push_back([&](CLoggingDialog& d) {
        list = static_cast<CXUIList*>(d.FindById(L"l"));
        HWND window = list->GetOwnWindow();
        EXPECT_EQ(0, list->GetItemCount());
        // AppendItem returns the new row's index. The second argument is the row's data and the
        // third its image, and a null text is accepted.
        EXPECT_EQ(0, list->AppendItem(L"first", 7, -1));
        EXPECT_EQ(1, list->AppendItem(L"second", 8, 0));
        EXPECT_EQ(2, list->AppendItem(nullptr, -3, -1));
        EXPECT_EQ(3, list->GetItemCount());
        EXPECT_EQ(7, list->GetItemData(0));
        EXPECT_EQ(-3, list->GetItemData(2));
        EXPECT_EQ(-1, list->GetItemData(3)) << "past the last row";
        EXPECT_EQ(-1, list->GetItemData(-1));
        // Row 1 was appended with image 0, and reading it back proves the image argument reached
        // the control.
        EXPECT_EQ(0, ImageOf(window, 1));

        // SetItemText answers TRUE rather than an index. The text is then read straight from the
        // control into a 32-unit buffer.
        EXPECT_EQ(TRUE, list->SetItemText(1, 1, L"skin"));
        wchar_t text[32] = {};
        ListView_GetItemText(window, 1, 1, text, 32);
        EXPECT_STREQ(L"skin", text);

        // Another thread gets -1 and touches nothing.
        int fromWorker = 0;
        // Called from a thread other than the window's, AppendItem returns -1 and the unchanged
        // count of 3 shows no row was added.
        std::thread worker([&] { fromWorker = list->AppendItem(L"worker", 9, -1); });
        worker.join();
        EXPECT_EQ(-1, fromWorker);
        EXPECT_EQ(3, list->GetItemCount());

        EXPECT_EQ(TRUE, list->DeleteAllItems());
        EXPECT_EQ(0, list->GetItemCount());
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    ASSERT_NE(nullptr, list);
    // The object outlives its window, and every call falls back to -1.
    ExpectNoWindow(list);  // the dialog ended
}

TEST_F(ListItemsTest, ImageListsTheCallerKeepsAndTextsWithADefault) {
    CLoggingDialog dialog(Describe(kList).c_str(), &m_engine);
    HIMAGELIST mine = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    dialog.steps.push_back([&](CLoggingDialog& d) {
        auto* list = static_cast<CXUIList*>(d.FindById(L"l"));
        HWND window = list->GetOwnWindow();
        HIMAGELIST own = list->GetImageList();  // the list's icons, from "useIcons"
        // SetImageList returns the list that slot held before: the list's own for LVSIL_SMALL, and
        // nullptr for LVSIL_NORMAL, where nothing was set.
        EXPECT_EQ(own, list->SetImageList(LVSIL_SMALL, mine));
        EXPECT_EQ(mine, ListView_GetImageList(window, LVSIL_SMALL));
        EXPECT_EQ(nullptr, list->SetImageList(LVSIL_NORMAL, mine));
        EXPECT_EQ(mine, list->SetImageList(LVSIL_SMALL, own));  // given back before the list goes
        // Emptying this slot too leaves no slot holding mine when it is destroyed below.
        list->SetImageList(LVSIL_NORMAL, nullptr);

        EXPECT_STREQ(L"none", CXUIDialog::TextOr(nullptr, L"none"));
        // A null control and the list both give the default. Only a control with text set, like
        // the label below, gives its own.
        EXPECT_STREQ(L"none", CXUIDialog::TextOr(list, L"none"));
        d.EndWith(IDOK);
    });
    dialog.DoModal(nullptr);
    ImageList_Destroy(mine);

    CXUIList never(nullptr, &m_engine);
    // A list built without a parent has no window, so it answers nullptr.
    EXPECT_EQ(nullptr, never.SetImageList(LVSIL_SMALL, mine));
    CXUILabel label(nullptr, &m_engine);
    label.SetText(L"shown");
    EXPECT_STREQ(L"shown", CXUIDialog::TextOr(&label, L"none"));
}

TEST(ListItems, AListNeverCreatedHasNoRows) {
    xuitest::ComScope com;
    xuitest::CRecordingEngine engine;
    CXUIList list(nullptr, &engine);
    ExpectNoWindow(&list);
}

}  // namespace
