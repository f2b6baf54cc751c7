#!/usr/bin/env bash
# Each script configures the options it needs: the GM service's run never configures build/
# with the tests off, and scripts/test turns them on whoever configured build/ before. The
# scripts run from a copy of the tree with cmake and ctest replaced by stand-ins that log
# their arguments, so nothing is built.
set -euo pipefail
src="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
root="$tmp/root"
mkdir -p "$root/scripts" "$root/services/gm-server" "$tmp/bin"
cp "$src/scripts/test" "$src/scripts/make-gm-certs" "$root/scripts/"
cp "$src/services/gm-server/run" "$root/services/gm-server/"
printf '#!/bin/sh\nexit 0\n' >"$root/scripts/setup"
for tool in cmake ctest; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$tmp" >"$tmp/bin/$tool"
done
chmod +x "$root/scripts/setup" "$tmp/bin/cmake" "$tmp/bin/ctest"
touch "$tmp/calls"

# The service's run, then the tests, as a newcomer runs them: run fails at the end here (the
# stand-in built no program), which does not matter.
PATH="$tmp/bin:$PATH" GM_SERVER_HOME="$tmp/home" "$root/services/gm-server/run" \
  >/dev/null 2>&1 </dev/null || true
(cd "$root" && PATH="$tmp/bin:$PATH" scripts/test >/dev/null 2>&1) || true

status=0
configured_build=no
while read -r line; do
  case "$line" in
    "cmake -S "*" -B $root/build "* | "cmake -S "*" -B build "*)
      configured_build=yes
      case "$line" in
        *-DRICOCHET_TESTS=ON*) ;;
        *) echo "FAIL: build/ is configured without the tests on: $line"; status=1 ;;
      esac ;;
  esac
done <"$tmp/calls"
if [ "$configured_build" = no ]; then
  echo "FAIL: scripts/test did not configure build/; calls were:"
  cat "$tmp/calls"
  status=1
fi
exit "$status"
