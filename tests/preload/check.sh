#!/bin/sh
# The probe, linked against vornelix, run three ways: alone; with the decoy
# whose names carry a version node of their own loaded first (LD_PRELOAD);
# and with the decoy whose names carry no version loaded first.
# usage: check.sh PROBE DECOY DECOY_VERSIONED WORK_DIR
set -eu
probe=$1 decoy=$2 decoy_versioned=$3 work=$4
rm -rf "$work"
mkdir -p "$work/home"
# The probe initialises the catalogue: give it a profile and a home of its own.
HOME=$work/home USER_INI=$work/user.ini
export HOME USER_INI
fail() {
  echo "FAIL: $*"
  exit 1
}

# The program's references to the library are versioned, every one of them.
readelf --dyn-syms -W "$probe" >"$work/symbols"
grep -q ' UND FcInit@VORNELIX_1' "$work/symbols" || fail "FcInit is not referenced as FcInit@VORNELIX_1"
if grep -E ' UND Fc[A-Za-z]+( |$)' "$work/symbols"; then fail "unversioned references above"; fi

vornelix_answers='FcStrCmpIgnoreCase=0
FcLangSetHasLang=0
FcConfigUptoDate=1
FcInit=1
FcFontSort=set
FcInitReinitialize=1
probe done'

"$probe" >"$work/alone" || fail "the probe failed on its own"
[ "$(cat "$work/alone")" = "$vornelix_answers" ] || { cat "$work/alone"; fail "unexpected answers"; }

# A library whose FcInit and friends carry another version: the loader
# passes over them, and every call reaches vornelix.
LD_PRELOAD=$decoy_versioned "$probe" >"$work/versioned" || fail "the probe failed"
[ "$(cat "$work/versioned")" = "$vornelix_answers" ] || {
  cat "$work/versioned"
  fail "a call reached the versioned decoy"
}

# A library whose names carry no version at all: the loader lets such a
# definition satisfy a versioned reference (that is what LD_PRELOAD is for),
# so the program's own calls of the names the decoy exports reach the decoy.
# vornelix's calls inside itself never leave it: building a pattern still
# initialises vornelix's catalogue, sorting still runs vornelix's match, and
# reinitialising still ends and starts vornelix's.
LD_PRELOAD=$decoy "$probe" >"$work/unversioned" || fail "the probe failed"
cat "$work/unversioned"
grep -qx 'decoy FcStrCmpIgnoreCase' "$work/unversioned" ||
  fail "the unversioned decoy was not reached: the loader's rules changed; see tests/abi/README.md"
for name in FcFontMatch FcPatternCreate; do
  if grep -qx "decoy $name" "$work/unversioned"; then fail "vornelix's own call of $name left it"; fi
done
grep -qx 'FcFontSort=set' "$work/unversioned" || fail "sorting failed beside the decoy"
grep -qx 'FcInitReinitialize=1' "$work/unversioned" || fail "reinitialising failed beside the decoy"
echo "preload: every call reaches vornelix beside a versioned decoy; inside vornelix beside an unversioned one"
