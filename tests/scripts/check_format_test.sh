#!/usr/bin/env bash
# scripts/check-format on a small tree of its own: a formatted tree passes, a
# file clang-format would change fails the check by name, and a check that
# cannot run (no git, no clang-format, no .clang-format) fails with a
# sentence saying why instead of passing without looking.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

tree=$work/tree
mkdir -p "$tree/scripts" "$tree/src"
cp "$check" "$tree/scripts/check-format"
printf 'BasedOnStyle: LLVM\n' >"$tree/.clang-format"
printf 'int f();\n' >"$tree/src/good.h"
printf 'int g() { return 1; }\n' >"$tree/src/good.cpp"
git -C "$tree" init -q
git -C "$tree" add .
# bin_without TOOL: a PATH folder with every tool the check uses but TOOL.
bin_without() {
  local dir=$work/bin-no-$1 tool
  mkdir -p "$dir"
  for tool in bash dirname sed sort xargs mktemp rm grep head wc tr cat git clang-format; do
    [ "$tool" = "$1" ] || ln -sf "$(command -v "$tool")" "$dir/$tool"
  done
  echo "$dir"
}

# expect NAME STATUS TEXT PATH: the check ends with STATUS and its output holds TEXT.
expect() {
  local name=$1 status=$2 text=$3 path=$4 rc=0 out
  out=$(env PATH="$path" bash "$tree/scripts/check-format" 2>&1) || rc=$?
  if [ "$rc" -ne "$status" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAIL $name: status $rc (expected $status), output: $out"
    failed=1
  else
    echo "ok   $name"
  fi
}

expect "a formatted tree passes" 0 "2 files" "$PATH"
expect "without git it fails, naming git" 2 "git is missing" "$(bin_without git)"
expect "without clang-format it fails, naming it" 2 "clang-format is missing" "$(bin_without clang-format)"
printf 'int  h( ) {return 2;}\n' >"$tree/src/bad.cpp"
git -C "$tree" add src/bad.cpp
expect "a file clang-format would change fails by name" 1 "src/bad.cpp: not formatted" "$PATH"
git -C "$tree" rm -q --cached src/bad.cpp
rm "$tree/src/bad.cpp"
mv "$tree/.clang-format" "$work/clang-format.saved"
expect "without .clang-format it fails" 2 "no .clang-format" "$PATH"
mv "$work/clang-format.saved" "$tree/.clang-format"
rm -rf "$tree/.git"
expect "outside a checkout it fails" 2 "git cannot list" "$PATH"
exit $failed
