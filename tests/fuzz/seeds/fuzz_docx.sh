#!/usr/bin/env bash
# Seeds for fuzz_docx: the program's template document, a report filled
# from it, and the hostile kinds, written by docx_seeds beside kelsynth.
# usage: fuzz_docx.sh KELSYNTH CORPUS
set -euo pipefail
k=$1; c=$2
mkdir -p "$c"
"$(dirname "$k")/docx_seeds" "$c"
