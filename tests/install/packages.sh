#!/bin/sh
# The Debian packages as their users meet them: build the four packages from
# the source tree, check them with lintian, install them with apt-get, build
# and run programs against the installed files (C with pkg-config, CMake with
# find_package, the tool, its manual page, the Python module), then purge
# them and check that nothing of them is left. The tree is left as it was:
# the packaging build's files are cleaned, and the files it wrote beside the
# tree (dpkg-buildpackage writes into the parent directory) are removed.
# Run as root on Debian 12 with the build dependencies installed.
# usage: tests/install/packages.sh
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
parent=$(dirname "$src")
cd "$src"
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
changes=$parent/vornelix_${version}_${arch}.changes
packages="libvornelix1 libvornelix-dev vornelix python3-vornelix"
work=$(mktemp -d /tmp/vornelix-packages.XXXXXX)
python=/usr/bin/python3  # Debian's interpreter, whatever else PATH offers

steps=0
step() {
  [ -z "${current-}" ] || steps=$((steps + 1))
  current=$*
  printf '\n== %s\n' "$*"
}
fail() {
  echo "FAIL: $*"
  exit 1
}
installed=false
cleanup() {
  # A failure after the install leaves no package behind either.
  if $installed; then
    # shellcheck disable=SC2086
    apt-get purge -y $packages >/dev/null 2>&1 || true
  fi
  if [ -f "$work/files" ]; then
    while read -r file _; do rm -f "$parent/$file"; done <"$work/files"
  fi
  rm -f "$changes"
  debian/rules clean >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

step "dpkg-buildpackage -us -uc -b (the tests ran already: nocheck)"
DEB_BUILD_OPTIONS="nocheck parallel=4" dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1 ||
  { tail -n 50 "$work/build.log"; fail "dpkg-buildpackage failed"; }
cp debian/files "$work/files"
grep '\.deb ' "$work/files"

step "lintian --pedantic"
lintian --pedantic --fail-on error,warning "$changes" || fail "lintian reports an error or a warning"

step "apt-get install ./...deb"
debs=""
for p in $packages; do
  deb=$(awk -v p="$p" 'index($1, p "_") == 1 && $1 ~ /\.deb$/ { print $1 }' "$work/files")
  [ -n "$deb" ] || fail "no package $p was built"
  debs="$debs $parent/$deb"
done
# shellcheck disable=SC2086
installed=true
apt-get install -y --no-install-recommends $debs >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "the packages do not install"; }

# The consumers use a font list and a cache of their own.
HOME=$work/home USER_INI=$work/user.ini
export HOME USER_INI
mkdir -p "$HOME"

step "a C program with pkg-config --cflags --libs vornelix"
# shellcheck disable=SC2046
cc -o "$work/pc-consumer" "$src/tests/install/consumer.c" $(pkg-config --cflags --libs vornelix)
"$work/pc-consumer"
# (/lib is /usr/lib on Debian 12, and the loader's cache names it so.)
ldd "$work/pc-consumer" | grep -Eq "libvornelix.so.1 => (/usr)?/lib/$multiarch/libvornelix.so.1 " ||
  fail "the program does not load the installed library"
readelf --dyn-syms -W "$work/pc-consumer" | grep -q 'FcPatternCreate@VORNELIX_1' ||
  fail "the program's references carry no version"

step "a CMake project with find_package(vornelix)"
cmake -S "$src/tests/install" -B "$work/cmake-consumer" -G Ninja >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log"; fail "find_package(vornelix) failed"; }
cmake --build "$work/cmake-consumer" >>"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log"; fail "the CMake consumer does not build"; }
"$work/cmake-consumer/consumer"

step "the tool, its manual page and its completion"
[ "$(command -v vornelix)" = /usr/bin/vornelix ] || fail "vornelix is not /usr/bin/vornelix"
vornelix --version
man -w vornelix
test -f /usr/share/bash-completion/completions/vornelix || fail "no bash completion"
vornelix fonts add --quiet "$src/tests/fixtures/family-helvetica-bold.ttf"

step "python3 -c 'import vornelix'"
"$python" -c 'import vornelix; print(vornelix.__file__)'
"$python" - <<'PY'
import vornelix
face = vornelix.match(family="Helvetica", bold=True)
assert face is not None and face.style == "Bold", face
print(face)
PY

step "apt-get purge"
# shellcheck disable=SC2086
apt-get purge -y $packages >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "purge failed"; }
installed=false
for p in $packages; do
  status=$(dpkg-query -W -f '${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  case $status in
    "" | un* | pn*) ;;
    *) fail "$p is still on the system (dpkg status '$status')" ;;
  esac
done
left=$(find /usr /etc /var/lib/dpkg/info -name '*vornelix*' 2>/dev/null || true)
[ -z "$left" ] || fail "left behind after purge: $left"
steps=$((steps + 1))
echo "packages: built, lintian clean, installed, used from C, CMake, the shell and Python, removed"
echo "packages: $steps passed, 0 failed"
