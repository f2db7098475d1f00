#!/usr/bin/env bash
# Installing as a user or a packager does: `cmake --install` into a staging DESTDIR (the
# layout, the links, the data folder stored in PXR, the manual pages rendering without a
# warning), then into a temporary prefix, from which the installed pxr prints a page in a
# real terminal started in another folder, the installed pxrinstl found on the PATH shows and
# saves the stored folder, and the installed resbox lists the installed PXR.RES; an ordinary
# user can start the installed pxr.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
export LC_ALL=C.UTF-8 PXR_PAPER=letter

# A short folder, so that the prefix fits the installer's 48-character path entry.
e2e_short_dir pxi
base="$E2E_SHORT"

# The stored folder of an installed PXR, as PXRINSTL would read it.
stored_folder() { grep -aoE 'C:\\[^[:cntrl:]]*\\PIXOREL\\' "$1" | head -n 1; }

# ---- Staged install: what goes where, and a data folder that names the final place.
stage="$base/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr/local >"$base/install.log"
root="$stage/usr/local"
for f in bin/PXR bin/PXRINSTL bin/RESBOX share/pixorel/PXR.RES share/doc/pixorel/README.md \
  share/doc/pixorel/copyright share/man/man1/pxr.1.gz share/man/man1/pxrinstl.1.gz \
  share/man/man1/resbox.1.gz; do
  [ -f "$root/$f" ] || e2e_fail "missing $f after the staged install"
done
for name in PXR PXRINSTL RESBOX; do
  lower=$(tr A-Z a-z <<<"$name")
  [ "$(readlink "$root/bin/$lower")" = "$name" ] || e2e_fail "bin/$lower is not a link to $name"
  [ "$(readlink "$root/share/man/man1/$name.1.gz")" = "$lower.1.gz" ] ||
    e2e_fail "no manual page link for $name"
done
[ -x "$root/bin/PXR" ] || e2e_fail "the installed PXR is not executable"
[ "$(stored_folder "$root/bin/PXR")" = 'C:\USR\LOCAL\SHARE\PIXOREL\' ] ||
  e2e_fail "staged PXR stores '$(stored_folder "$root/bin/PXR")', not its final data folder"
cmp -s "$build/PXR" "$root/bin/PXR" && e2e_fail "the installed PXR is the unchanged build"
grep -aq "$stage" "$root/bin/PXR" && e2e_fail "the staging folder leaked into PXR"

# The manual pages render without a warning, and their NAME lines are found.
for page in pxr pxrinstl resbox; do
  warnings=$(man --warnings -E UTF-8 -l "$root/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || e2e_fail "man $page warns: $warnings"
  lexgrog "$root/share/man/man1/$page.1.gz" | grep -q "$page - " || e2e_fail "lexgrog: no NAME in $page"
done

# ---- Install into a prefix and use it from another folder.
prefix="$base/usr"
cmake --install "$build" --prefix "$prefix" >"$base/install2.log"
cp "$build/install_manifest.txt" "$base/manifest.txt"  # what `make uninstall` reads
folder=$(stored_folder "$prefix/bin/PXR")
expected="C:$(tr a-z/ A-Z\\\\ <<<"$prefix/share/pixorel/")"
[ "$folder" = "$expected" ] || e2e_fail "PXR stores '$folder', expected '$expected'"

pictures="$base/pictures"
mkdir -p "$pictures"
convert -size 300x200 gradient:white-black "$pictures/RAMP.GIF"
convert -size 120x90 pattern:checkerboard -monochrome "$pictures/BW.PBM"
out="$base/page.ps"

# pxr from the PATH, in the picture folder: tag both files, print, leave.
e2e_start "$pictures" env PATH="$prefix/bin:$PATH" PXR_LPT1="$out" pxr /PSC /POR
e2e_wait_for 'Page 1 of 1'
e2e_keys a
e2e_wait_for '.RAMP.GIF'
e2e_keys F1
# The run is over when the key legend is back and the file has stopped growing for a second.
last=-1 still=0
for _ in $(seq 300); do
  size=$(stat -c %s "$out" 2>/dev/null || echo -1)
  if [ "$size" -gt 0 ] && [ "$size" = "$last" ] && e2e_screen | grep -q 'F1 to print'; then
    still=$((still + 1))
    [ "$still" -lt 5 ] || break
  else
    still=0
  fi
  last=$size
  sleep 0.2
done
e2e_quit "the installed pxr"
head -c 15 "$out" | grep -q '^%!PS-Adobe-3.0' || e2e_fail "no PostScript job in $out"
text=$(e2e_page_text "$out")
for label in 'RAMP.GIF' 'BW.PBM'; do
  grep -qF "$label" <<<"$text" || e2e_fail "label $label missing from the printed page"
done
[ "$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox "$out" 2>&1 | grep -c '%%BoundingBox')" = 1 ] ||
  e2e_fail "expected one printed page"

# An ordinary user runs it too: PXR.RES is read-only to everyone but its owner.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chmod -R go+rX "$base"
  e2e_start "$pictures" setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env PATH="$prefix/bin:$PATH" pxr
  e2e_wait_for 'Page 1 of 1'
  e2e_quit "pxr run by an ordinary user"
fi

# pxrinstl from the PATH, in a folder without PXR: it shows the stored folder, and saving
# names the file it edited.
e2e_start "$pictures" env PATH="$prefix/bin:$PATH" pxrinstl
e2e_wait_for 'Pixorel path:'
e2e_screen | grep -qF "Pixorel path: $expected" || e2e_fail "pxrinstl does not show $expected"
e2e_keys Down Down Enter  # printer type: PostScript becomes LaserJet
e2e_wait_for 'LASERJET PLUS'
e2e_keys F10
e2e_wait_for 'updated'
e2e_screen | grep -qF "$prefix/bin/PXR updated." || e2e_fail "the message does not name $prefix/bin/PXR"
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "pxrinstl did not end with status 0"
[ "$(stored_folder "$prefix/bin/PXR")" = "$expected" ] || e2e_fail "saving lost the data folder"
[ -x "$prefix/bin/PXR" ] || e2e_fail "the saved PXR is no longer executable"
[ ! -e "$pictures/PXR" ] || e2e_fail "pxrinstl wrote a PXR into the current folder"

# resbox on the installed PXR.RES, from its folder.
listing=$(cd "$prefix/share/pixorel" && "$prefix/bin/resbox" PXR.RES /L)
grep -qE '^[0-9]+ resource\(s\)$' <<<"$listing" || e2e_fail "resbox /L did not list PXR.RES: $listing"
grep -q 'type:IFMT' <<<"$listing" || e2e_fail "no format modules in the installed PXR.RES"
# An ordinary user lists the installed PXR.RES and extracts from it, which only read it;
# deleting from it is refused and changes nothing.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  as_user() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
  chmod -R go+rX "$base"
  mine="$base/mine"
  mkdir "$mine"
  chown nobody:nogroup "$mine"
  data="$prefix/share/pixorel"
  before=$(sha256sum <"$data/PXR.RES")
  listing=$(cd "$data" && as_user "$prefix/bin/resbox" PXR.RES /L) ||
    e2e_fail "resbox /L as an ordinary user ended with status $?"
  modules=$(grep -c 'type:IFMT' <<<"$listing")
  [ "$modules" -gt 0 ] || e2e_fail "an ordinary user's resbox /L did not list PXR.RES: $listing"
  extract=$(cd "$data" && as_user "$prefix/bin/resbox" PXR.RES /E /TIFMT "/F$mine/formats") ||
    e2e_fail "resbox /E as an ordinary user ended with status $?"
  grep -qx "$modules resource(s) extracted" <<<"$extract" ||
    e2e_fail "an ordinary user's resbox /E did not extract the $modules modules: $extract"
  [ "$(stat -c %U "$mine/formats.res")" = nobody ] || e2e_fail "no formats.res of the user's own"
  status=0
  refusal=$(cd "$data" && as_user "$prefix/bin/resbox" PXR.RES /D /TIFMT /N0) || status=$?
  [ "$status" = 255 ] && grep -qx 'Error opening PXR.RES' <<<"$refusal" ||
    e2e_fail "an ordinary user's resbox /D was not refused (status $status): $refusal"
  [ "$(sha256sum <"$data/PXR.RES")" = "$before" ] || e2e_fail "the installed PXR.RES changed"
fi

# ---- Uninstalling (make uninstall) leaves nothing of the install but the shared folders.
"$PXR_SOURCE_DIR/tools/uninstall.sh" "$base/manifest.txt" >"$base/uninstall.log" ||
  e2e_fail "uninstall failed: $(cat "$base/uninstall.log")"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || e2e_fail "left after the uninstall: $left"
for dir in share/pixorel share/doc/pixorel; do
  [ ! -e "$prefix/$dir" ] || e2e_fail "$dir is left after the uninstall"
done
echo "install_prefix: all checks passed"
