#!/usr/bin/env bash
# Fails unless each ELF file given was built with Debian's hardening flags
# (dpkg-buildflags with hardening=+all, plus -fcf-protection): a stack protector,
# _FORTIFY_SOURCE, full RELRO (relro and BIND_NOW), a position-independent executable,
# and the x86 control-flow protection note (IBT and SHSTK). Reads the files with
# readelf (binutils), as devscripts' hardening-check does.
#
#   tools/check-hardening.sh file...
set -euo pipefail
status=0
for file in "$@"; do
  fail() { echo "FAILED: $file: $*"; status=1; }
  symbols=$(readelf --dyn-syms --wide "$file")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector (-fstack-protector-strong)"
  grep -qE '__[a-z0-9_]+_chk(@|$| )' <<<"$symbols" || fail "no fortified calls (-D_FORTIFY_SOURCE=2)"
  readelf --program-headers --wide "$file" | grep -q 'GNU_RELRO' || fail "no RELRO (-Wl,-z,relro)"
  dynamic=$(readelf --dynamic --wide "$file")
  grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "no BIND_NOW (-Wl,-z,now)"
  if readelf --file-header --wide "$file" | grep -q 'Type:.*EXEC'; then
    fail "not position-independent (-fPIE -pie)"
  fi
  if [ "$(readelf --file-header --wide "$file" | sed -n 's/^ *Machine: *//p')" = "Advanced Micro Devices X86-64" ]; then
    notes=$(readelf --notes --wide "$file")
    grep -q 'x86 feature: IBT, SHSTK' <<<"$notes" || fail "no control-flow protection (-fcf-protection)"
  fi
done
exit $status
