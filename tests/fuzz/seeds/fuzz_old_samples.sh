#!/usr/bin/env bash
# Seeds for fuzz_old_samples: flags 3 (link the names, set the CRCs) or 7
# (also load them as a list), then a chain of three older files or a single
# file, each after its 16-bit length.
# usage: fuzz_old_samples.sh KELSYNTH CORPUS
set -euo pipefail
k=$1; c=$2
mkdir -p "$c"
t=$(mktemp -d); trap 'rm -rf "$t"' EXIT
"$k" out="$t/REC.HHD" samples=6 chain=3
"$k" out="$t/one.hhd" samples=12 kind=3 channels=X1,X1,Y1 indices=0,3,1
part() { local n; n=$(stat -c %s "$1"); printf "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $((n >> 8)))"; cat "$1"; }
{ printf '\x03'; part "$t/REC.HHD"; part "$t/REC.001"; part "$t/REC.002"; } >"$c/chain"
{ printf '\x03'; part "$t/one.hhd"; } >"$c/single"
{ printf '\x07'; part "$t/REC.HHD"; part "$t/REC.001"; part "$t/REC.002"; } >"$c/list"
