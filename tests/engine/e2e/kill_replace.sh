#!/usr/bin/env bash
# The kill test at full size: runaction killed with SIGKILL at random
# moments of a 1,000-file replace, 20 times on fresh copies (CTest runs 5
# rounds of 200 files).
#
#   tests/engine/e2e/kill_replace.sh [BUILD_DIR] [SEED]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build}
cmake --build "$build" -j3 --target engine_e2e_tests runaction
SCANDROFT_KILL_ROUNDS=${ROUNDS:-20} SCANDROFT_KILL_FILES=${FILES:-1000} SCANDROFT_KILL_SEED=${2:-1} \
  "$build/tests/engine/e2e/engine_e2e_tests" --gtest_filter='InterruptedReplace.KilledAtRandomMomentsLosesNothing'
