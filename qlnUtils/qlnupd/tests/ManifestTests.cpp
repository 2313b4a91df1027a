// The built program asks Windows for administrator rights: it installs per-machine setups,
// runs msiexec and is started by the weekly task at the highest level.
#include <gtest/gtest.h>

#include "qlntest.h"

TEST(UpdaterProgram, AsksForAdministratorRights) {
    EXPECT_EQ("requireAdministrator", qlntest::ManifestExecutionLevel(qlntest::FromUnixPath(QLNUPD_EXE)));
}
