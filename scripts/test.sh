#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the game with its tests and runs them all,
# twice: as shipped, then under AddressSanitizer and UndefinedBehaviorSanitizer
# with leak checking (the "test" and "sanitize" presets of CMakePresets.json).
# Safe to run again: it only installs what is missing and rebuilds what changed.
#
# The builds go to build/test and build/sanitize; with BLACKJACK_BUILD_PREFIX=x-
# they go to build/x-test and build/x-sanitize instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh" --tests
jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"

failed=()
for preset in test sanitize; do
    echo "=== $preset: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "=== $preset: run the tests"
    ctest --preset "$preset" -j "$jobs" || failed+=("$preset")
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "Failing suites: ${failed[*]}" >&2
    exit 1
fi
echo "Both suites pass."
