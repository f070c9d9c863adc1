#!/bin/sh
# Installs what a Debian 12 machine lacks for building and testing all three
# targets. Does nothing when everything is present. Needs root (or sudo).
set -eu

packages="cmake ninja-build g++ file binutils
g++-mingw-w64-i686 g++-mingw-w64-x86-64
wine wine64 wine32:i386
libgtest-dev googletest libbenchmark-dev
clang-14 libclang-rt-14-dev gcc-multilib g++-multilib
pkg-config libsndfile1-dev libfftw3-dev libcli11-dev nlohmann-json3-dev dpf-plugins-vst
lv2-dev liblilv-dev lilv-utils sordi
dpkg-dev lintian man-db ardour qtractor nsis"

missing=""
for p in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $p" ;;
    esac
done
[ -z "$missing" ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing:$missing"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
