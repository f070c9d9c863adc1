#!/bin/sh
# Installs what is missing, builds the plug-in for Linux x86-64, Windows 32-bit
# and Windows 64-bit, and runs the demo: the freshly built plug-in processes a
# short signal through its effect record.
set -eu
cd "$(dirname "$0")"
sh scripts/install-deps.sh
for target in linux win32 win64; do
    cmake --preset "$target" >/dev/null
    cmake --build --preset "$target"
done
echo
build/linux/vaskel2-demo build/linux/Vaskel2.so build/demo-output.wav 0.25 0.5
echo
echo "Built plug-ins:"
echo "  Windows 32-bit: build/win32/Vaskel2.dll"
echo "  Windows 64-bit: build/win64/Vaskel2.dll"
echo "  Linux x86-64:   build/linux/Vaskel2.so"
