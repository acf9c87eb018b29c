#!/usr/bin/env bash
# Seed for fuzz_block_members: flags 3 (name the members, set ids and CRCs),
# a version-101 block file of two entries, an older file and a meter file,
# each after its 16-bit length.
# usage: fuzz_block_members.sh KELSYNTH CORPUS
set -euo pipefail
k=$1; c=$2
mkdir -p "$c"
t=$(mktemp -d); trap 'rm -rf "$t"' EXIT
"$k" out="$t/m0.hhd" samples=6 kind=1
"$k" out="$t/m1.vmd" samples=6
{ printf '\x65\x00\x00\x00'; head -c 9 /dev/zero; printf '\x02\x00\x00\x00'; head -c 310 /dev/zero
  for i in 1 2; do printf '\x01a'; head -c 254 /dev/zero; printf '\x00\x00\x01\x00\x00\x00'; head -c 101 /dev/zero; done
} >"$t/b.mfl"
part() { local n; n=$(stat -c %s "$1"); printf "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $((n >> 8)))"; cat "$1"; }
{ printf '\x03'; part "$t/b.mfl"; part "$t/m0.hhd"; part "$t/m1.vmd"; } >"$c/two"
