#!/usr/bin/env bash
# Seeds for fuzz_conv_settings: records whose CRC the target sets (flags odd:
# both versions, folders with characters outside ASCII, a folder over three
# slots) and raw files that stop at the size and at the CRC check.
# usage: fuzz_conv_settings.sh KELSYNTH CORPUS
set -euo pipefail
export LC_ALL=C
c=$2
mkdir -p "$c"
# A short-string slot: the length byte, the text, zeros up to 256 bytes.
slot() { printf "\\x$(printf %02x ${#1})%s" "$1"; head -c $((255 - ${#1})) /dev/zero; }
version201='\xc9\x00\x00\x00'
{ printf '\x03'; printf "$version201"; slot 'C:\Mess'; slot ''; slot ''
  slot 'D:\Ausgabe'; slot ''; slot ''; printf '\x01'; } >"$c/current"
{ printf '\x07'; printf '\xc8\x00\x00\x00'; slot $'C:\\M\xe4rz \x80'; slot ''; slot ''
  slot $'\xfc'; slot ''; slot ''; printf '\x05\x11\x22\x33'; } >"$c/older"
long=$(printf 'a%.0s' $(seq 1 255))
{ printf '\x03'; printf "$version201"; slot "$long"; slot "$long"; slot "x"
  slot ''; slot 'tail'; slot ''; printf '\x03'; } >"$c/three_slots"
{ printf '\x00'; printf "$version201"; head -c 100 /dev/zero; } >"$c/short"
{ printf '\x00'; printf "$version201"; head -c 2050 /dev/zero; } >"$c/wrong_crc"
