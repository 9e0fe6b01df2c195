#!/usr/bin/env bash
# scripts/check-doc-paths on a small tree of its own: every missing path a
# document names is reported with its file and line (code spans from the top
# of the tree, links from the document's own folder, in README.md, doc/ and
# folder READMEs), while existing paths, globs, number ranges, units named
# without extension, placeholders, build output, outside folders and code
# blocks pass; a tree whose documents are all true passes.
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
t=$work/tree
mkdir -p "$t/doc" "$t/src/sub" "$t/db/demo"
touch "$t/src/unit.h" "$t/src/unit.cpp" "$t/src/plan_a.cpp" "$t/db/demo/8850_pay.sql" "$t/src/sub/x.cpp"
cat >"$t/README.md" <<'MD'
# Tree
`src/unit.cpp` and `src/unit` and `src/plan_*` and `db/demo/885x` exist.
`src/<name>.cpp`, `build/bin/tool`, `UDF/*.so`, `/etc/zir/` and [web](https://example.org) are not checked.
Missing: `src/gone.cpp`, here.
See [doc](doc/a.md) and [nothing](doc/none.md).
```sh
src/in_a_block.cpp `src/in_a_block.cpp`
```
MD
cat >"$t/doc/a.md" <<'MD'
# A
Back to [the readme](../README.md); `src/none_*` matches nothing; `db/demo/99x` neither.
MD
cat >"$t/src/sub/README.md" <<'MD'
# Sub
[x](x.cpp) is beside it, [y](y.cpp) is not; `src/sub/x.cpp` exists.
MD

check() { # NAME RESULT DETAIL
  if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1: $3"; failed=1; fi
}
rc=0; out=$(bash "$check" "$t" 2>&1) || rc=$?
[ "$rc" = 1 ]; check MissingPathsFail $? "status $rc: $out"
for want in 'README.md:4: names src/gone.cpp' 'README.md:5: names doc/none.md' 'doc/a.md:2: names src/none_*' \
  'doc/a.md:2: names db/demo/99x' 'src/sub/README.md:2: names y.cpp' '5 path(s)'; do
  grep -qF -- "$want" <<<"$out"; check "Reports '$want'" $? "$out"
done
n=$(grep -c 'which does not exist' <<<"$out")
[ "$n" = 5 ]; check NothingElseIsReported $? "$out"

# the same tree with its documents mended passes
sed -i '/src\/gone.cpp/d; s/ and \[nothing\](doc\/none.md)//' "$t/README.md"
printf '# A\nBack to [the readme](../README.md).\n' >"$t/doc/a.md"
sed -i 's/, \[y\](y.cpp) is not//' "$t/src/sub/README.md"
rc=0; out=$(bash "$check" "$t" 2>&1) || rc=$?
[ "$rc" = 0 ]; check TrueDocumentsPass $? "status $rc: $out"
exit $failed
