// Times one layout pass (Arrange) of a chain of nested elements against the baseline of
// as many elements in rows of 100 under one parent (two levels; the grid's own work per
// row is the same at every size). Prints one line per size:
// "<levels> <deep milliseconds> <flat milliseconds>", medians of the repetitions.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchTiming.h"
#include "XUIElement.h"

namespace {

class Leaf : public CXUIElement {
public:
    explicit Leaf(CXUIElement* parent) : CXUIElement(parent, nullptr) {
        m_minWidth = 20;
        m_minHeight = 10;
        m_hFlex = 1;
    }
    void SetVertical() { m_orient = kVertical; }
};

double ArrangeMilliseconds(CXUIElement& root) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    root.Arrange(0, 0, 800, 600);
    QueryPerformanceCounter(&end);
    return 1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart;
}

using bench::Median;

struct Run {
    int levels;
    int reps;
    double deep;
    double flat;
};

DWORD WINAPI Measure(void* context) {
    Run* run = static_cast<Run*>(context);
    std::vector<double> deep, flat;
    for (int rep = 0; rep < run->reps; ++rep) {
        Leaf chain(nullptr);
        CXUIElement* parent = &chain;
        for (int level = 0; level < run->levels; ++level) {
            auto* next = new Leaf(parent);  // owned by its parent
            parent->AddChild(next);
            parent = next;
        }
        deep.push_back(ArrangeMilliseconds(chain));
        Leaf rows(nullptr);
        rows.SetVertical();
        for (int i = 0; i < run->levels / 100; ++i) {
            auto* row = new Leaf(&rows);
            rows.AddChild(row);
            for (int j = 1; j < 100; ++j) row->AddChild(new Leaf(row));
        }
        flat.push_back(ArrangeMilliseconds(rows));
    }
    run->deep = Median(deep);
    run->flat = Median(flat);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    for (int levels : {1000, 10000}) {
        Run run = {levels, reps, 0, 0};
        // Every level is a few frames of recursion: a stack the depth needs.
        HANDLE thread = CreateThread(nullptr, 256 * 1024 * 1024, Measure, &run, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                     nullptr);
        if (!thread) return 1;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        printf("%d %.3f %.3f\n", levels, run.deep, run.flat);
    }
    return 0;
}
