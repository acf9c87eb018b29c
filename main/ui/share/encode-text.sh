#!/usr/bin/env bash
# Writes a UTF-8 text file (LF lines) in the encoding its readers expect,
# with CR LF line ends: utf16 (little-endian with byte-order mark, the
# language files) or cp1252 (the language list).
# Usage: encode-text.sh utf16|cp1252 IN OUT
set -euo pipefail
kind=$1 in=$2 out=$3
tmp="$out.tmp.$$"
trap 'rm -f "$tmp"' EXIT
case "$kind" in
  utf16)  { printf '\377\376'; sed 's/$/\r/' "$in" | iconv -f UTF-8 -t UTF-16LE; } > "$tmp" ;;
  cp1252) sed 's/$/\r/' "$in" | iconv -f UTF-8 -t CP1252 > "$tmp" ;;
  *) echo "encode-text.sh: unknown encoding $kind" >&2; exit 2 ;;
esac
mv "$tmp" "$out"
