#!/bin/sh
# Times the tool's bulk writes to the user profile: `fonts add` and
# `fonts remove` of N font files (hard links to one real font), each in a
# fresh temporary profile.
#   bench/profile_writes.sh TOOL [N]
set -eu
tool=$1
n=${2:-20000}
src=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -f "$src" ] || src=$(dirname "$0")/../tests/fixtures/family-helvetica-regular.ttf
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/fonts"
i=0
while [ $i -lt "$n" ]; do
  ln "$src" "$dir/fonts/f$i.ttf" 2>/dev/null || cp "$src" "$dir/fonts/f$i.ttf"
  i=$((i + 1))
done
now() { date +%s.%N; }
t0=$(now)
"$tool" --user-profile "$dir/user.ini" fonts add "$dir/fonts" >/dev/null
t1=$(now)
"$tool" --user-profile "$dir/user.ini" fonts remove "$dir/fonts" >/dev/null
t2=$(now)
echo "files $n"
echo "fonts add    $(awk "BEGIN{print $t1 - $t0}") s"
echo "fonts remove $(awk "BEGIN{print $t2 - $t1}") s"
