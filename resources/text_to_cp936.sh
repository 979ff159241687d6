#!/bin/sh
# Turns a UTF-8 text with LF line ends into the program's form: code page 936, CR LF.
set -e
iconv -f UTF-8 -t CP936 "$1" | sed 's/$/\r/' >"$2.tmp"
mv "$2.tmp" "$2"
