#!/usr/bin/env bash
# Rewrites the golden images of the skin painting tests from what the current code
# renders. Look at every changed PNG before committing it.
#
#   bash qlnUtils/qlnHost/tests/golden/regenerate.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=$(realpath -m "${1:-$root/build}")
bash "$root/scripts/build.sh" "$build" >/dev/null
QLN_UPDATE_GOLDEN=1 "$build/wine-run" "$build/qlnUtils/qlnHost/tests/host_skin_paint_tests.exe" \
    --gtest_filter='SkinGolden.*'
git -C "$root" status --short -- qlnUtils/qlnHost/tests/golden
