# SPDX-License-Identifier: GPL-3.0-or-later
# The floor order of the program, for the floor tests (sourced): each folder of src, and the
# table format of kolmar-mkdb, with the folders directly below it. A folder may include its
# own headers and those of every floor below it, never one of a floor above it or beside it.
declare -A below=(
    [src/platform]=""
    [src/jet/format]="src/platform"
    [src/jet/file]="src/jet/format"
    [src/jet/create]="src/jet/format"
    [src/jet/change]="src/jet/file src/jet/create"
    [src/jet/store]="src/jet/change"
    [src/navdata]="src/jet/store"
    [src/xplane]="src/navdata"
    [src/xplane/classic]="src/xplane"
    [src/xplane/xp11]="src/xplane"
    [src/app]="src/xplane/classic src/xplane/xp11"
    [src/cli]="src/app"
    [src/gui]="src/app"
    [src/gui-win32]="src/app"
    [tools/kolmar-mkdb]="src/jet/create"
)

# reachable["FOLDER HEADER_FOLDER"] is set where FOLDER may include a header of HEADER_FOLDER.
declare -A reachable
floor_reach() {
    local lower
    for lower in ${below[$1]}; do
        if [[ -z ${reachable["$2 $lower"]:-} ]]; then
            reachable["$2 $lower"]=yes
            floor_reach "$lower" "$2"
        fi
    done
}
for floor_folder in "${!below[@]}"; do
    reachable["$floor_folder $floor_folder"]=yes
    floor_reach "$floor_folder" "$floor_folder"
done
unset floor_folder

# Why HEADER_FOLDER is not for FOLDER, in words.
floor_fault() {
    if [[ -n ${below[$2]+set} ]]; then
        echo "$2, which is not below $1"
    else
        echo "$2, which is outside the floors"
    fi
}
