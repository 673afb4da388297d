#!/usr/bin/env bash
# Fails unless each ELF file given was built with Debian's hardening flags
# (dpkg-buildflags with hardening=+all, plus -fcf-protection): a stack protector,
# _FORTIFY_SOURCE, full RELRO (relro and BIND_NOW), a position-independent executable,
# and control-flow protection. Reads the files with readelf and objdump (binutils), as
# devscripts' hardening-check does, and judges as it does: fortification shows as
# __*_chk imports, and a file that imports only functions it leaves alone (memcpy and
# friends with sizes it cannot see) is not judged. Debian 12's C start files carry no
# IBT/SHSTK note, so no binary gets one; -fcf-protection shows as an endbr64 at the
# start of every function instead (a build without it has next to none).
#
#   tools/check-hardening.sh file...
set -euo pipefail
status=0
for file in "$@"; do
  fail() { echo "FAILED: $file: $*"; status=1; }
  symbols=$(readelf --dyn-syms --wide "$file")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector (-fstack-protector-strong)"
  if ! grep -qE '__[a-z0-9_]+_chk(@|$| )' <<<"$symbols" &&
    grep -qE ' (strn?cpy|stpn?cpy|strn?cat|v?sprintf|v?fprintf|v?printf|v?dprintf|fgets|p?read|recv|recvfrom|realpath|getcwd|wcs[a-z]*cpy|mbstowcs|wcstombs|poll|ppoll)@' <<<"$symbols"; then
    fail "no fortified calls (-D_FORTIFY_SOURCE=2)"
  fi
  readelf --program-headers --wide "$file" | grep -q 'GNU_RELRO' || fail "no RELRO (-Wl,-z,relro)"
  dynamic=$(readelf --dynamic --wide "$file")
  grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "no BIND_NOW (-Wl,-z,now)"
  if readelf --file-header --wide "$file" | grep -q 'Type:.*EXEC'; then
    fail "not position-independent (-fPIE -pie)"
  fi
  if [ "$(readelf --file-header --wide "$file" | sed -n 's/^ *Machine: *//p')" = "Advanced Micro Devices X86-64" ]; then
    code=$(objdump --disassemble --no-show-raw-insn "$file")
    branches=$(grep -c 'endbr64' <<<"$code" || true)
    returns=$(grep -cE '\sret' <<<"$code" || true)
    [ $((branches * 2)) -ge "$returns" ] || fail "no control-flow protection (-fcf-protection): $branches endbr64 for $returns returns"
  fi
done
exit $status
