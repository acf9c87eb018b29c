#!/usr/bin/env bash
# Seed for fuzz_block_file: version 101 with one entry named "a" whose last
# reserved byte is odd, so the target fixes both CRCs.
# usage: fuzz_block_file.sh KELSYNTH CORPUS
set -euo pipefail
c=$2
mkdir -p "$c"
{ printf '\x65\x00\x00\x00'; head -c 9 /dev/zero; printf '\x01\x00\x00\x00'; head -c 310 /dev/zero;
  printf '\x01a'; head -c 360 /dev/zero; printf '\x01'; } >"$c/one.mfl"
