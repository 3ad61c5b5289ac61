#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program is built in floors, each folder of src (and the table format of kolmar-mkdb) over
# the folders below it; a folder includes only its own headers and those of the floors below
# it, never a header of a floor above it or of one beside it. Every include of a header of the
# program that breaks the order is shown with its file, its line and the two folders.
#
# Usage: every_include_keeps_to_its_floor_test.sh SOURCE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$1"

source "$here/floor_order.sh"
# Where the sources find the headers they include by name ("jet/format/page_reader.h"):
# the program's own, then those of the tools, the tests and the benchmarks.
include_roots=(src tools tests .)

faults=0
# A folder of src that is not in the order has no floor yet.
while IFS= read -r folder; do
    if [[ -z ${below[$folder]+set} ]] && compgen -G "$folder/*.[ch]*" >/dev/null; then
        echo "$folder is not in the floor order of this test: place it there"
        faults=1
    fi
done < <(find src -type d | sort)

# The file an include names, as the compiler finds it, into `header`: beside the including
# file, else below one of the include roots, without "." and "folder/.." steps; empty for a
# header that is not the project's (a system header).
resolve() {
    local file=$1 name=$2 root path part parts=()
    header=""
    for root in "${file%/*}" "${include_roots[@]}"; do
        path=$root/$name
        [[ -f $path ]] || continue
        local IFS=/
        for part in $path; do
            case $part in
                . | "") ;;
                ..) [[ ${#parts[@]} -gt 0 ]] && unset 'parts[${#parts[@]}-1]' ;;
                *) parts+=("$part") ;;
            esac
        done
        header="${parts[*]}"
        return
    done
}

files=()
for folder in "${!below[@]}"; do
    for file in "$folder"/*; do
        [[ -f $file ]] && files+=("$file")
    done
done
while IFS=: read -r file line text; do
    name=${text#*[\"<]}
    name=${name%%[\">]*}
    resolve "$file" "$name"
    [[ -n $header ]] || continue
    folder=${file%/*}
    header_folder=${header%/*}
    [[ -n ${reachable["$folder $header_folder"]:-} ]] && continue
    echo "$file:$line: $folder includes $name of $(floor_fault "$folder" "$header_folder")"
    faults=1
done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' "${files[@]}" | sort -t: -k1,1 -k2,2n)
exit "$faults"
