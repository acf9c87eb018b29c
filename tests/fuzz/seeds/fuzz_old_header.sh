#!/usr/bin/env bash
# Seeds for fuzz_old_header: older measurement files of both header forms.
# usage: fuzz_old_header.sh KELSYNTH CORPUS
set -euo pipefail
k=$1; c=$2
mkdir -p "$c"
"$k" out="$c/full.hhd" samples=8 next=FULL.001
"$k" out="$c/chain.hhd" samples=4 chain=2
"$k" out="$c/older.hhd" samples=8 version=108 indices=3,4,5
"$k" out="$c/six.hhd" samples=2 kind=1 channels=X1,Y1,Z1,X2,Y2,Z2 directions=0,1,2,3,4,6
"$k" out="$c/prepost.hhd" samples=16 pre=4 post=4 text=Messung value=99
