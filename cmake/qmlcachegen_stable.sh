#!/usr/bin/env bash
# Runs qmlcachegen, then puts each run of a function's plain local declarations in name order.
#   qmlcachegen_stable.sh real-qmlcachegen [its arguments...]
# qmlcachegen declares a compiled function's locals in an order that follows heap addresses, so the same QML
# gives different C++ from one run or clone to the next and the compiler cache never hits. Declarations
# without initialisers carry no meaning in their order.
set -euo pipefail
real=$1
shift
"$real" "$@"
output=""
previous=""
for argument in "$@"; do
  [[ $previous == -o ]] && output=$argument
  previous=$argument
done
[[ -n $output && -f $output ]] || exit 0
perl -i -ne '
  if (/^[A-Za-z_][\w:<>, ]*[ *]r\d+_\d+;$/) { push @run, $_; next }
  print sort @run; @run = (); print;
  END { print sort @run }' "$output"
