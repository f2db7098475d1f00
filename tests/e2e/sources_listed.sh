#!/usr/bin/env bash
# Every bundled picture has its origin in a SOURCES.md (tools/check_sources.sh): the
# repository passes, and a repository with a picture nobody listed, whether known by its
# extension or only by its content, fails until it is listed.
set -euo pipefail
check="$PXR_SOURCE_DIR/tools/check_sources.sh"
fail() { echo "FAIL: $*"; exit 1; }

"$check" "$PXR_SOURCE_DIR" || fail "the repository has pictures without an origin"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
git init -q .
mkdir -p pics/seeds
convert -size 8x8 xc:red pics/LISTED.PNG
convert -size 8x8 xc:blue pics/seeds/NEW.GIF
convert -size 8x8 xc:green png:pics/seeds/sample.seed
printf 'not a picture\n' >pics/notes.txt
printf '# Pictures\n\n- `LISTED.PNG`: a red square made with convert.\n' >pics/SOURCES.md
git add -A

if out=$("$check" "$work" 2>&1); then
  fail "unlisted pictures passed: $out"
fi
grep -q 'not in a SOURCES.md: pics/seeds/NEW.GIF' <<<"$out" || fail "NEW.GIF not reported: $out"
grep -q 'not in a SOURCES.md: pics/seeds/sample.seed' <<<"$out" || fail "sample.seed not reported: $out"
grep -q 'LISTED.PNG\|notes.txt' <<<"$out" && fail "a listed picture or a text reported: $out"

# Listed in the folder's own SOURCES.md, or by its path in one above: both count.
printf -- '- `NEW.GIF`: a blue square.\n' >pics/seeds/SOURCES.md
printf -- '- `seeds/sample.seed`: a green square.\n' >>pics/SOURCES.md
git add -A
"$check" "$work" >/dev/null || fail "listed pictures still fail: $("$check" "$work" 2>&1)"
echo "sources_listed: all checks passed"
