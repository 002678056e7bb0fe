#!/usr/bin/env bash
# The manual page of each program names exactly the options and commands its
# --help text names.
set -euo pipefail
program=$1
page=$2
fail=0

help=$("$program" --help)
# Options: every "--word" in the help text and in the page.
help_options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
page_options=$(sed 's/\\-/-/g' "$page" | grep -oE -- '--[a-z][a-z-]*' | sort -u)
if [ "$help_options" != "$page_options" ]; then
  echo "$(basename "$program"): options differ between --help and $(basename "$page")"
  diff <(echo "$help_options") <(echo "$page_options") || true
  fail=1
fi
# Commands: the first word of each line under "Commands:" must head an entry of the page.
commands=$(awk '/^Commands:/{on=1;next} /^$/{on=0} on && /^  [a-z]/{print $1}' <<<"$help")
for c in $commands; do
  grep -qE "^\.B[R]? \"?$c\b" "$page" || { echo "$(basename "$page") has no entry for the command $c"; fail=1; }
done
exit $fail
