// The worker thread owner: joining answers what the worker sends to this thread's
// windows, and a new start never overlaps the previous worker.
#include <windows.h>

#include <gtest/gtest.h>

#include "WorkerThread.h"

namespace {

// Lives on the test's stack; it stays valid because Join returns only after the thread ends.
struct SendingWork {
    HWND window;
    int sends;
};

unsigned __stdcall SendToWindow(void* parameter) {
    auto work = static_cast<SendingWork*>(parameter);
    // SendMessageA to a window of another thread blocks until that thread handles it, so the
    // worker stalls unless the joining thread dispatches sent messages.
    for (int i = 0; i < work->sends; ++i) SendMessageA(work->window, WM_USER, i, 0);
    return 0;
}

// Changed only by CountingProc, which runs on the window's own thread, so a plain increment
// suffices.
LONG g_received = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        ++g_received;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(WorkerThread, JoinAnswersMessagesTheWorkerSendsToThisThread) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CountingProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QLNCLEAR_TEST_COUNTER";
    RegisterClassA(&windowClass);
    // HWND_MESSAGE creates a message-only window, which is enough to receive sends.
    HWND window = CreateWindowA("QLNCLEAR_TEST_COUNTER", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, window);

    g_received = 0;
    SendingWork work = {window, 50};
    CWorkerThread worker;
    ASSERT_TRUE(worker.Start(SendToWindow, &work));
    // Without answering the sends this would never return.
    worker.Join();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(50, g_received);
    DestroyWindow(window);
}

struct OverlapWork {
    // Count of workers inside SlowWork at once; anything above 1 means two overlapped.
    volatile LONG running;
    volatile LONG overlapped;
    volatile LONG finished;
};

unsigned __stdcall SlowWork(void* parameter) {
    auto work = static_cast<OverlapWork*>(parameter);
    // The 100 ms sleep keeps each worker running long enough that a Start that did not wait would
    // overlap it.
    if (InterlockedIncrement(&work->running) > 1) InterlockedExchange(&work->overlapped, 1);
    Sleep(100);
    InterlockedDecrement(&work->running);
    InterlockedIncrement(&work->finished);
    return 0;
}

TEST(WorkerThread, StartingAgainWaitsForThePreviousWorker) {
    OverlapWork work = {};
    {
        CWorkerThread worker;
        for (int i = 0; i < 3; ++i) {
            // The second and third calls come while the previous worker is still asleep.
            ASSERT_TRUE(worker.Start(SlowWork, &work));
            EXPECT_TRUE(worker.IsRunning());
        }
    }  // the destructor joins the last one
    EXPECT_EQ(0, work.overlapped);
    // All three workers ran to the end, none dropped.
    EXPECT_EQ(3, work.finished);
}

}  // namespace
