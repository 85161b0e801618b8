#!/bin/sh
# `vornelix fonts add` of N generated font files (distinct families), killed
# with SIGKILL at random moments of the run: after each kill the user profile
# must list all N files or none of them. Not run by ctest (minutes at the
# default size); prints how many kills left none and how many left all.
#   bench/fonts_add_kill.sh TOOL [N] [KILLS]
set -eu
tool=$1
n=${2:-50000}
kills=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/fonts" "$dir/home"
c++ -std=c++20 -O2 -I"$here/../tests" "$here/make_fonts.cpp" -o "$dir/make_fonts"
"$dir/make_fonts" "$dir/fonts" "$n"
export HOME="$dir/home" TEMP="$dir/home"
ini="$dir/user.ini"
now() { date +%s.%N; }
count() { "$tool" --user-profile "$ini" fonts list 2>/dev/null | wc -l; }
fresh() { rm -f "$ini" "$ini-journal" "$HOME/fccache.ini" "$HOME/fccache.ini-journal"; }

fresh
t0=$(now)
"$tool" --user-profile "$ini" fonts add "$dir/fonts" --quiet
t1=$(now)
whole=$(awk "BEGIN{print $t1 - $t0}")
[ "$(count)" -eq "$n" ] || { echo "a whole run did not register $n files"; exit 1; }
echo "files $n, a whole run $whole s"

none=0 all=0 bad=0 i=0
while [ $i -lt "$kills" ]; do
  fresh
  r=$(od -An -N2 -tu2 /dev/urandom | tr -d ' \n')
  delay=$(awk "BEGIN{printf \"%.3f\", $r / 65535 * $whole * 1.1}")
  "$tool" --user-profile "$ini" fonts add "$dir/fonts" --quiet &
  pid=$!
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  got=$(count)
  if [ "$got" -eq 0 ]; then none=$((none + 1));
  elif [ "$got" -eq "$n" ]; then all=$((all + 1));
  else bad=$((bad + 1)); fi
  echo "killed after $delay s: $got of $n registered"
  i=$((i + 1))
done
echo "kills $kills: none registered $none, all registered $all, a part $bad"
[ "$bad" -eq 0 ]
