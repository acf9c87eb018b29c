#!/usr/bin/env bash
# Seeds for fuzz_mask_file: an empty mask file (version 100, all else zero,
# whose CRC is 0) and one with a mask count of 1 and an odd last byte, so the
# target fixes its CRC.
# usage: fuzz_mask_file.sh KELSYNTH CORPUS
set -euo pipefail
c=$2
mkdir -p "$c"
{ printf '\x64\x00\x00\x00'; head -c 378 /dev/zero; } >"$c/empty.msk"
{ printf '\x64\x00\x00\x00'; head -c 54 /dev/zero; printf '\x01\x00\x00\x00'; head -c 319 /dev/zero; printf '\x01'; } >"$c/one.msk"
