#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The build keeps the floors: a source of a folder of src (or of kolmar-mkdb's table format) is
# compiled with include paths that show only the headers of its own folder and of the floors
# below it, so that an include of a header above it fails to compile. Every include path of the
# build's compile commands that shows a folder of the program to a source that may not include
# it is named, with the source and the two folders.
#
# Usage: each_floor_is_built_seeing_only_the_floors_below_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/floor_order.sh"
source_dir=$(cd "$1" && pwd)
# The same with every link resolved, as realpath gives the headers' places.
physical_source_dir=$(cd "$1" && pwd -P)
commands=$2/compile_commands.json
if [[ ! -f $commands ]]; then
    echo "no compile commands in $2: configure the build with CMAKE_EXPORT_COMPILE_COMMANDS on"
    exit 1
fi

# The folders of the program whose headers an include path shows, by path (none for a path
# that is not there).
declare -A shown
folders_shown() {
    [[ -n ${shown[$1]+set} ]] && return
    shown[$1]=$({ find -L "$1" -name '*.h' -type f -exec realpath --relative-to="$physical_source_dir" {} + 2>/dev/null ||
                  true; } | sed -n '\|^\.\./|!s|/[^/]*$||p' | sort -u | tr '\n' ' ')
}

declare -A named
faults=0
checked=0
# Each compile command as its source file and its include paths (-I, not the system ones).
while IFS=$'\t' read -r file paths; do
    folder=${file#"$source_dir"/}
    folder=${folder%/*}
    [[ -n ${below[$folder]+set} ]] || continue
    checked=$((checked + 1))
    for path in $paths; do
        folders_shown "$path"
        for header_folder in ${shown[$path]}; do
            [[ -n ${reachable["$folder $header_folder"]:-} ]] && continue
            # Once for a folder's sources, which share their include paths.
            [[ -n ${named["$folder $path $header_folder"]:-} ]] && continue
            named["$folder $path $header_folder"]=yes
            echo "${file#"$source_dir"/} (and the other sources of $folder it is shown to):" \
                 "the include path $path shows $(floor_fault "$folder" "$header_folder")"
            faults=1
        done
    done
done < <(awk '
    # The words of a command, with those of the response files it names (@FILE) in their place.
    function words_of(text, directory,    n, i, list, line, more, rsp) {
        n = split(text, list, " ")
        more = ""
        for (i = 1; i <= n; i++) {
            if (list[i] ~ /^@/) {
                rsp = substr(list[i], 2)
                if (rsp !~ /^\//) rsp = directory "/" rsp
                while ((getline line < rsp) > 0) more = more " " line
                close(rsp)
            } else {
                more = more " " list[i]
            }
        }
        return more
    }
    /^  "directory": / { directory = $0; sub(/^  "directory": "/, "", directory); sub(/",?$/, "", directory) }
    /^  "command": / { command = $0 }
    /^  "file": / {
        file = $0; sub(/^  "file": "/, "", file); sub(/",?$/, "", file)
        gsub(/\\"/, "", command)
        n = split(words_of(command, directory), words, " ")
        paths = ""
        for (i = 1; i <= n; i++) {
            if (words[i] == "-I" && i < n) path = words[++i]
            else if (words[i] ~ /^-I/) path = substr(words[i], 3)
            else continue
            gsub(/"/, "", path)
            paths = paths " " path
        }
        print file "\t" paths
    }' "$commands")
if [[ $checked -eq 0 ]]; then
    echo "no compile command of a source of the floors in $commands"
    exit 1
fi
exit "$faults"
