#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one Qt Test program of the Windows build under Wine and shows its
# report: under Wine, Qt Test's own output is written to a file (-o) and
# printed from there.
#
#   qtest_under_wine.sh <emulator> <tst_x.exe> [arguments...]
set -euo pipefail
emulator=$1
shift
report=$(mktemp --suffix=.txt)
trap 'rm -f "$report"' EXIT
status=0
"$emulator" "$@" -o "$(winepath -w "$report" 2>/dev/null || echo "$report"),txt" || status=$?
tr -d '\r' <"$report"
exit "$status"
