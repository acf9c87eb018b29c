#!/usr/bin/env bash
# Seeds for fuzz_raw_samples: a selector byte (even .vmd, odd .vlt) followed
# by a small meter file.
# usage: fuzz_raw_samples.sh KELSYNTH CORPUS
set -euo pipefail
k=$1; c=$2
mkdir -p "$c"
t=$(mktemp -d); trap 'rm -rf "$t"' EXIT
"$k" out="$t/a.vmd" samples=40 noise=1
"$k" out="$t/b.vlt" samples=5 channels=X1,Z1
"$k" out="$t/c.vmd" samples=30 count=50 kind=0 channels=Z2 standard=51 weightings=9
{ printf '\x00'; cat "$t/a.vmd"; } >"$c/vmd"
{ printf '\x01'; cat "$t/b.vlt"; } >"$c/vlt"
{ printf '\x00'; cat "$t/c.vmd"; } >"$c/short"
