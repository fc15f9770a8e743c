#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every file of the game that can hold a comment names its licence in its
# first lines: GPL-3.0-or-later, except the AppStream description, whose
# metadata must be CC0-1.0 (as its <metadata_license> says). Files without a
# comment syntax, the licence text itself and the Debian changelog are let
# off; binary files are passed over. Lists the files that fail.
#
#   check_licence_lines.sh <source dir>
set -euo pipefail
source_dir=$1

if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: no list of the project's files to check"
    exit 77
fi

failures=0
while IFS= read -r -d '' file; do
    case $file in
        LICENSE | *.md | *.json | *.webmanifest.in | debian/changelog | debian/source/format | debian/copyright) continue ;;
        *.metainfo.xml.in) licence=CC0-1.0 ;;
        *) licence=GPL-3.0-or-later ;;
    esac
    path=$source_dir/$file
    # Removed from the working tree but not yet from git; and binary files.
    [[ -f $path ]] || continue
    grep -Iq . "$path" || continue
    if ! head -n 3 "$path" | grep -q "SPDX-License-Identifier: $licence\\b"; then
        echo "$file: no 'SPDX-License-Identifier: $licence' line at the top" >&2
        failures=$((failures + 1))
    fi
done < <(git -C "$source_dir" ls-files -z --cached --others --exclude-standard)

if ((failures > 0)); then
    echo "$failures file(s) without their licence line" >&2
    exit 1
fi
echo "every file names its licence"
