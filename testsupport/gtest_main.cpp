#include <windows.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A failing test reports through GoogleTest, never through an error box nobody can click.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
