/*
 * Checks the qln handle owners against live GDI and kernel objects. Alive asks GetObjectType
 * whether a GDI handle still names an object, so a freed handle shows as dead.
 */
#include "Handles.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

bool Alive(HGDIOBJ object) { return GetObjectType(object) != 0; }

// A move leaves the source empty, assignment frees the held brush before taking the new one, and
// release hands back ownership without freeing, so the second brush is freed only once, when b
// leaves scope.
TEST(Handles, OwnerFreesOnceAcrossMovesAndResets) {
    HBRUSH first = CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH second = CreateSolidBrush(RGB(4, 5, 6));
    {
        qln::UniqueBrush a(first);
        qln::UniqueBrush b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(first, b.get());
        b = qln::UniqueBrush(second);  // frees the first, takes the second
        EXPECT_FALSE(Alive(first));
        EXPECT_TRUE(Alive(second));
        HBRUSH kept = b.release();
        EXPECT_FALSE(b);
        b.reset(kept);
    }
    EXPECT_FALSE(Alive(second));
}

TEST(Handles, SelectedObjectPutsThePreviousObjectBack) {
    // A new memory DC has a default bitmap selected; the test expects that bitmap to be back once
    // the selection scope ends.
    qln::UniqueMemoryDC dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc);
    HGDIOBJ original = GetCurrentObject(dc.get(), OBJ_BITMAP);
    qln::UniqueBitmap bitmap(CreateCompatibleBitmap(dc.get(), 4, 4));
    {
        qln::SelectedObject selected(dc.get(), bitmap.get());
        EXPECT_EQ(bitmap.get(), GetCurrentObject(dc.get(), OBJ_BITMAP));
    }
    EXPECT_EQ(original, GetCurrentObject(dc.get(), OBJ_BITMAP));
    HBITMAP raw = bitmap.get();
    bitmap.reset();
    EXPECT_FALSE(Alive(raw));  // deselected, so it could be deleted
}

// CreateFileW signals failure with INVALID_HANDLE_VALUE rather than null, and the owner must still
// report itself empty.
TEST(Handles, FileOwnerTreatsInvalidHandleValueAsEmpty) {
    qln::UniqueFile missing(CreateFileW(L"Z:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(missing);
    qln::UniqueKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_TRUE(event);
}

}  // namespace
