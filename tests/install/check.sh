#!/bin/sh
# Installs the build into a temporary prefix, then builds and runs a tiny
# consumer against it with find_package and with pkg-config.
# usage: check.sh BUILD_DIR SOURCE_DIR WORK_DIR
set -eu
build=$1 src=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
tool=
[ -d "$build/tools" ] && tool=bin/vornelix  # a build without the tool installs none
for f in include/vornelix.h $tool share/man/man1/vornelix.1; do
  test -e "$prefix/$f" || { echo "not installed: $f"; exit 1; }
done
libdir=$(dirname "$(find "$prefix" -name libvornelix.so.1 | head -n 1)")
test -L "$libdir/libvornelix.so" && test -L "$libdir/libvornelix.so.1" &&
  test -f "$libdir/libvornelix.so.1.0.0" || { echo "library links missing in $libdir"; exit 1; }

cmake -S "$src" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_RPATH="$libdir" >"$work/configure.log"
cmake --build "$work/cmake-build" >"$work/build.log"
"$work/cmake-build/consumer"

PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
# shellcheck disable=SC2046
cc -std=c99 -o "$work/pc-consumer" "$src/consumer.c" $(pkg-config --cflags --libs vornelix) \
  -Wl,-rpath,"$libdir"
"$work/pc-consumer"
