#!/bin/sh
# Builds every target and runs every test: Linux natively, Linux again under
# ThreadSanitizer and under AddressSanitizer with UndefinedBehaviorSanitizer,
# bounded libFuzzer runs of VST 2, LV2, CLAP and VST 3 host sessions (clang,
# 64-bit and 32-bit x86), and both Windows builds under wine.
set -eu
cd "$(dirname "$0")"
sh scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
for target in linux linux-tsan linux-asan linux-fuzz linux-fuzz32 win32 win64; do
    echo "== $target"
    cmake --preset "$target" >/dev/null
    cmake --build --preset "$target"
    ctest --preset "$target" -j "$jobs"
done
