# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the English texts of a Qt translation file (.ts) as a C++ table of pairs of UTF-8
# texts, the Czech text and its English translation, for the Windows window: the .ts file stays
# the one source of the texts of both windows.
#
#   cmake -DTS=kolmar_en.ts -DOUT=english_texts.inc -P translation_table.cmake
file(READ ${TS} content)
# A list's elements are separated by ";": the entities' semicolons are kept apart meanwhile.
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" content "${content}")
string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation>[^<]*</translation>" messages "${content}")
set(table "// Generated from ${TS}; do not edit.\n")
foreach(message IN LISTS messages)
  string(REGEX REPLACE "^<source>([^<]*)</source>.*$" "\\1" source "${message}")
  string(REGEX REPLACE "^.*<translation>([^<]*)</translation>$" "\\1" translation "${message}")
  foreach(text source translation)
    string(REPLACE "&lt${semicolon}" "<" ${text} "${${text}}")
    string(REPLACE "&gt${semicolon}" ">" ${text} "${${text}}")
    string(REPLACE "&quot${semicolon}" "\"" ${text} "${${text}}")
    string(REPLACE "&apos${semicolon}" "'" ${text} "${${text}}")
    string(REPLACE "&amp${semicolon}" "&" ${text} "${${text}}")
    string(REPLACE "${semicolon}" ";" ${text} "${${text}}")
    string(REPLACE "\\" "\\\\" ${text} "${${text}}")
    string(REPLACE "\"" "\\\"" ${text} "${${text}}")
  endforeach()
  string(APPEND table "{u8\"${source}\", u8\"${translation}\"},\n")
endforeach()
file(WRITE ${OUT}.new "${table}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
