#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every text of the window has its English: the translation tool is run over the window's
# sources into a copy of the project's translation file, and no text may come out unfinished
# (a text added to the window without its English) or be lost from it.
#
# Usage: every_window_text_translated_test.sh LUPDATE SOURCE_DIR PROJECT_CMAKE GENERATOR
# PROJECT_CMAKE names the window's sources and include paths as the build writes them for the
# translation tool; GENERATOR is Qt's script that turns it into the tool's project file.
set -euo pipefail

lupdate=$1
source=$2
project_cmake=$3
generator=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

project=$work/project.json
cmake -DIN_FILE="$project_cmake" -DOUT_FILE="$project" -P "$generator"

cp "$source/src/translations/kolmar_en.ts" "$work/kolmar_en.ts"
"$lupdate" -silent -source-language cs -locations none -project "$project" -ts "$work/kolmar_en.ts" 2> "$work/lupdate.log" ||
  { cat "$work/lupdate.log" >&2; exit 1; }

status=0
if grep -q 'type="unfinished"' "$work/kolmar_en.ts"; then
  echo "FAILED: window texts without English in src/translations/kolmar_en.ts:" >&2
  grep -B1 'type="unfinished"' "$work/kolmar_en.ts" | grep '<source>' >&2
  status=1
fi
if grep -q 'type="vanished"\|type="obsolete"' "$work/kolmar_en.ts"; then
  echo "FAILED: translations of texts the window no longer has:" >&2
  grep -B1 'type="vanished"\|type="obsolete"' "$work/kolmar_en.ts" | grep '<source>' >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "Every window text has its English translation"
exit "$status"
