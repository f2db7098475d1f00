#!/usr/bin/env bash
# Runs the built RESBOX on real files and compares its whole output and exit status.
set -uo pipefail
resbox="${PXR_BUILD_DIR:?}/RESBOX"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }

# header FILE DESCRIPTION COUNT
header() {
  { printf 'VRAXRSRC%s' "$2"; head -c $((65 - ${#2})) /dev/zero; le16 "$3"; } >"$1"
}
# resource FILE TYPE NUMBER DATA
resource() {
  { printf '%s' "$2"; le32 "$3"; le16 ${#4}; printf '%s' "$4"; } >>"$1"
}

# check NAME EXPECTED_STATUS EXPECTED_OUTPUT -- ARGS...: the whole output, last new line
# included, must be the expected text followed by one new line.
check() {
  local name="$1" want_status="$2" want="$3"
  shift 4
  "$resbox" "$@" >got.txt
  local status=$?
  printf '%s\n' "$want" >want.txt
  if [ "$status" != "$want_status" ] || ! cmp -s want.txt got.txt; then
    echo "FAIL $name: status $status (wanted $want_status)"
    diff want.txt got.txt
    failures=$((failures + 1))
  fi
  rm -f want.txt got.txt
}

banner="RESBOX resource mover version 3.0"

check usage 10 "$banner
Arguments:	path to resource file
                  /A        - add specified resource
                  /D        - delete specified resource
                  /E        - extract specified resource
                  /F<name>  - set second file name
                  /L        - list resources in file
                  /N<long>  - set resource number
                  /T<type>  - set resource type
" --

check nothing 10 "$banner
Nothing to do." -- pics

header pics.res "Test pictures" 3
resource pics.res TEXT 1 "first"
resource pics.res IFMT 4 "0123456789"
resource pics.res TEXT 11 "eighteen bytes ..."

# The IFMT resource is too short for its note: an error reported, so the status is 1.
check list 1 "$banner
Description: Test pictures
3 resource(s)
_____________________
Rsrc 0000 - type:TEXT - nmbr:000000001 - 00005 bytes 
Rsrc 0001 - type:IFMT - nmbr:000000004 - 00010 bytes Error reading data
Rsrc 0002 - type:TEXT - nmbr:000000011 - 00018 bytes " -- PICS /L /A /Fpics

check add 0 "$banner
Adding resource type:TEXT - number 000000001 - size 00005 bytes
Adding resource type:IFMT - number 000000004 - size 00010 bytes
Adding resource type:TEXT - number 000000011 - size 00018 bytes" -- new.res /a /fpics

check add-again 0 "$banner
Adding resource type:TEXT - number 000000000 - size 00005 bytes
Adding resource type:IFMT - number 000000000 - size 00010 bytes
Adding resource type:TEXT - number 000000002 - size 00018 bytes" -- NEW /A /FPICS.RES

check add-numbered 1 "$banner
Resource type:TEXT - number 11 exists - not adding
Adding resource type:IFMT - number 000000011 - size 00010 bytes
Resource type:TEXT - number 11 exists - not adding" -- NEW /A /FPICS.RES /N11

check extract 0 "$banner
Extracting resource type:TEXT - number 000000001 - size 00005 bytes
Extracting resource type:TEXT - number 000000011 - size 00018 bytes
Extracting resource type:TEXT - number 000000000 - size 00005 bytes
Extracting resource type:TEXT - number 000000002 - size 00018 bytes
4 resource(s) extracted" -- new /E /TTEXT /Ftexts

check delete 0 "$banner
Resource type:TEXT - number 11 deleted" -- pics /D /TTEXT /N11

header want.res "Test pictures" 2
resource want.res TEXT 1 "first"
resource want.res IFMT 4 "0123456789"
if ! cmp -s PICS.RES want.res && ! cmp -s pics.res want.res; then
  echo "FAIL delete: the file is not the compacted copy"
  failures=$((failures + 1))
fi
[ "$(ls -A | grep -ci pics)" = 1 ] || { echo "FAIL delete: copy left: $(ls -A)"; failures=$((failures + 1)); }

check delete-absent 255 "$banner
Resource type:TEXT - number 11 not found" -- pics /D /TTEXT /N11

check delete-missing 255 "$banner
Error opening NOWHERE.RES" -- nowhere /D /TTEXT /N1

check short-type 10 "$banner
Resource type must have four characters: /TAB" -- pics /TAB /E

# Every reported error gives a failure status: an add from a missing file, an add that fills
# the disk (a file size limit stands for it), a file cut short.
check add-missing 1 "$banner
Error opening MISSING.RES" -- new /A /Fmissing
cp want.res full.res
piece=$(head -c 3000 /dev/zero | tr '\0' x)
header big.res "Big" 1
resource big.res TEXT 1 "$piece"
( ulimit -f 2; "$resbox" full /A /Fbig >got.txt; echo $? >status.txt )
[ "$(cat status.txt)" = 1 ] && grep -qx 'Error writing resource data' got.txt ||
  { echo "FAIL add-full: status $(cat status.txt): $(cat got.txt)"; failures=$((failures + 1)); }
rm -f got.txt status.txt
head -c $(($(stat -c %s want.res) - 20)) want.res >cut.res
check list-cut 1 "$banner
Description: Test pictures
2 resource(s)
_____________________
Rsrc 0000 - type:TEXT - nmbr:000000001 - 00005 bytes 
Error reading CUT.RES" -- cut /L

# Host names that are not short names are reached by their alias or by their own name.
mkdir "Long Folder Name"
cp want.res "Long Folder Name/two pieces.res"
listing_of_two="Description: Test pictures
2 resource(s)
_____________________
Rsrc 0000 - type:TEXT - nmbr:000000001 - 00005 bytes 
Rsrc 0001 - type:IFMT - nmbr:000000004 - 00010 bytes Error reading data"
check alias 1 "$banner
$listing_of_two" -- 'LONGFO~1\TWOPIE~1.RES' /L
check long-name 1 "$banner
$listing_of_two" -- 'long folder name\two pieces.res' /L

# An extract into its own source under another name is refused and changes nothing.
cp want.res self.res
ln -s self.res link.res
mkdir -p d
for target in /Fself /F./self /Fd/../self /Flink.res; do
  shown=$(printf '%s' "${target#/F}" | tr a-z A-Z)
  case "$shown" in *.RES) ;; *) shown="$shown.RES" ;; esac
  check "extract-into-self $target" 1 "$banner
Error creating $shown" -- self /E "$target"
  cmp -s self.res want.res || { echo "FAIL extract-into-self $target: source changed"; failures=$((failures + 1)); }
done

# A delete through a symbolic link, with a link planted at the old temporary name: the link's
# target is compacted (mode 640 kept), the link stays a link, the planted one's target is
# untouched, and nothing is left beside.
mkdir sub
header sub/real.res "Test pictures" 3
resource sub/real.res TEXT 1 "first"
resource sub/real.res IFMT 4 "0123456789"
resource sub/real.res TEXT 11 "eighteen bytes ..."
chmod 640 sub/real.res
ln -s sub/real.res linked.res
echo "precious" >victim
ln -s victim 'LINKED.$$$'
check delete-through-link 0 "$banner
Resource type:TEXT - number 11 deleted" -- linked /D /TTEXT /N11
cmp -s sub/real.res want.res || { echo "FAIL delete-through-link: target not compacted"; failures=$((failures + 1)); }
[ -L linked.res ] || { echo "FAIL delete-through-link: the link was replaced"; failures=$((failures + 1)); }
[ "$(stat -c %a sub/real.res)" = 640 ] || { echo "FAIL delete-through-link: mode $(stat -c %a sub/real.res)"; failures=$((failures + 1)); }
[ "$(cat victim)" = precious ] || { echo "FAIL delete-through-link: planted link followed"; failures=$((failures + 1)); }
[ "$(ls -A sub)" = real.res ] || { echo "FAIL delete-through-link: left beside: $(ls -A sub)"; failures=$((failures + 1)); }

# A file to be created keeps the letters of its name as typed; the message names it in upper
# case, and an existing file is found in any case.
check typed-name 0 "$banner
Extracting resource type:TEXT - number 000000001 - size 00005 bytes
1 resource(s) extracted" -- PICS.RES /E /TTEXT /N1 /Ffont.res
[ -f font.res ] && [ ! -e FONT.RES ] || { echo "FAIL typed-name: $(ls -A | grep -i font)"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all RESBOX checks passed"
