#!/bin/sh
# Installs what is missing, builds the plug-in for Linux x86-64 (VST 2, LV2,
# CLAP and VST 3), Windows 32-bit and Windows 64-bit (VST 2, CLAP and VST 3)
# with the release archive of each, the Debian package and the Windows
# installer of both Windows builds, then runs the demo through the
# command-line host: a short generated signal through the freshly built
# plug-in, and its response plot.
set -eu
cd "$(dirname "$0")"
sh scripts/install-deps.sh
for target in linux win32 win64; do
    cmake --preset "$target" >/dev/null
    cmake --build --preset "$target"
    cmake --build --preset "$target" --target package >/dev/null
done
# The Windows installer, of both Windows builds, made in the 64-bit tree.
cmake --build --preset win64 --target windows-installer >/dev/null
echo
host=build/linux/tools/vsthost
plugin=build/linux/Vaskel2.so
$host generate --seconds 2 build/demo-input.wav
$host render --set Lowpass=0.25 --set Hipass=0.5 "$plugin" build/demo-input.wav build/demo-output.wav
echo
$host response --curve Lowpass=0.25,Hipass=0.5 --curve Lowpass=0.25 --curve Hipass=0.5 \
    --svg build/demo-response.svg "$plugin"
echo
echo "Demo input:     build/demo-input.wav"
echo "Demo output:    build/demo-output.wav (Lowpass 0.25, Hipass 0.5)"
echo "Response plot:  build/demo-response.svg"
echo "Host:           $host (run it with --help; its manual: man -l $host.1)"
echo
echo "Built plug-ins:"
echo "  Windows 32-bit: build/win32/Vaskel2.dll"
echo "  Windows 64-bit: build/win64/Vaskel2.dll"
echo "  Linux x86-64:   build/linux/Vaskel2.so"
echo "  Linux LV2:      build/linux/lv2/Vaskel2.lv2/"
echo "  CLAP:           build/win32/Vaskel2.clap, build/win64/Vaskel2.clap, build/linux/Vaskel2.clap"
echo "  VST 3:          build/win32/vst3/Vaskel2.vst3/, build/win64/vst3/Vaskel2.vst3/, build/linux/vst3/Vaskel2.vst3/"
echo
echo "The Windows installer, the release archives and the Debian package:"
for archive in build/win64/packages/*-windows-setup.exe build/win32/packages/*.zip \
    build/win64/packages/*.zip build/linux/packages/*.tar.gz build/linux/packages/*.deb; do
    echo "  $archive"
done
