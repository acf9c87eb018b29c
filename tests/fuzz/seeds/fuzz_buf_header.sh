#!/usr/bin/env bash
# Seeds for fuzz_buf_header: a cache-file header of version 200 for source
# "M001.vmd", and one with KB data in its extra area.
# usage: fuzz_buf_header.sh KELSYNTH CORPUS
set -euo pipefail
c=$2
mkdir -p "$c"
{ printf '\xc8\x00\x00\x00\x08M001.vmd'; head -c 7501 /dev/zero; } >"$c/plain_header"
{ printf '\xc8\x00\x00\x00\x08M001.vmd'; head -c 1069 /dev/zero; printf '\x03\x00\x00\x00'; head -c 6428 /dev/zero; } >"$c/kb_header"
