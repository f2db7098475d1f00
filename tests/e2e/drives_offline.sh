#!/usr/bin/env bash
# A drive that cannot be read says why: below "That drive is off line or doesn't exist." the
# host's box tells what the letter stands for (no folder, a folder that is missing) and which
# letters PXR_DRIVES maps; in floppy mode a mapped folder that has gone says so instead of
# "There are no images files on this disk".
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

dir="$E2E_WORK/start"
floppy="$E2E_WORK/floppy"
mkdir -p "$floppy"
make_res "$dir" 0
image "$floppy/ONE.GIF" rose:

e2e_start "$dir" env PXR_LPT1="$E2E_WORK/out.ps" PXR_DRIVES="B=$floppy;D=$E2E_WORK/gone" ./PXR /BPN
e2e_wait_for '\[ Page 1 of' 10
e2e_keys l
e2e_wait_for 'Enter a new drive letter' 5
e2e_keys d
e2e_wait_for 'That drive is off line or' 5
e2e_wait_for 'which is missing\.' 5
e2e_wait_for 'PXR_DRIVES maps B: D:\.' 5
e2e_keys Space
e2e_keys l
e2e_wait_for 'Enter a new drive letter' 5
e2e_keys q
e2e_wait_for 'Q: stands for no host folder\.' 5
e2e_keys Space

e2e_keys l
e2e_wait_for 'Enter a new drive letter' 5
e2e_keys b
e2e_wait_for 'ONE\.GIF' 5
e2e_keys F2
e2e_wait_for 'drive B and hit' 5
rm -rf "$floppy"
e2e_keys Enter
e2e_wait_for 'That drive is off line or' 5
e2e_wait_for 'missing\.' 5
e2e_screen | grep -q 'There are no images files' && e2e_fail "the no-images box for a missing folder"
e2e_keys Space
e2e_wait_for 'drive B and hit' 5
e2e_keys Escape
e2e_wait_for 'F1 to print' 10
leave_pxr
echo "drives_offline: ok"
