#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the project names its licence in an SPDX line among its first three
# lines (after a "#!" line where it has one).
#
# Usage: every_source_file_names_its_licence_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
missing=0
while IFS= read -r -d '' file; do
    if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
        echo "no SPDX licence line at the top of $file"
        missing=1
    fi
done < <(find src tests tools bench dist .ci Makefile CMakeLists.txt \
              \( -path 'tests/fixtures' -o -name node_modules -o -path 'tools/sample-data' \) -prune -o \
              -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.awk' -o -name '*.mjs' \
                         -o -name CMakeLists.txt -o -name Makefile -o -name run \) -print0)
exit "$missing"
