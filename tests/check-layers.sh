#!/usr/bin/env bash
# Fails when a source includes a header of a layer above its own. Layers, lowest first:
# platform, runtime, motion, player, training, programs. The one way up is the motion
# system's two interface headers: the agent base builds action requests and the action
# manager drives the motion systems through them.
set -u
root=${1:-.}
cd "$root" || exit 2

allowed_for() {
  case "$1" in
    platform) echo "platform" ;;
    runtime) echo "runtime platform motion/ActionSystem.h motion/ActionTypeBase.h" ;;
    motion) echo "runtime platform motion" ;;
    player) echo "runtime platform motion player" ;;
    training) echo "runtime platform motion player training" ;;
  esac
}

status=0
for layer in platform runtime motion player training; do
  allowed=$(allowed_for "$layer")
  for dir in "$layer" variants/build-a/"$layer" variants/build-c/"$layer"; do
    [ -d "$dir" ] || continue
    while IFS= read -r hit; do
      file=${hit%%:*}
      header=$(sed -E 's/.*#include[[:space:]]*"([^"]+)".*/\1/' <<<"${hit#*:}")
      case "$header" in */*) ;; *) continue ;; esac   # same-folder includes
      ok=0
      for a in $allowed; do
        if [[ "$header" == "$a" || "$header" == "$a"/* ]]; then ok=1; fi
        # platform kits are included by kit folder (e.g. "rcssnet/Addr.h")
        if [[ "$a" == platform && -e "platform/$header" ]]; then ok=1; fi
      done
      if [ $ok -eq 0 ]; then
        echo "upward include in $file: $header"
        status=1
      fi
    done < <(grep -rHn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#include[[:space:]]*"' "$dir" | sed -E 's/^([^:]+):[0-9]+:/\1:/')
  done
done
# Builds B and C link one set of objects compiled once for both (cmake/Variants.cmake):
# a source that told them apart by a definition would be compiled for only one of them.
if grep -rHn --include='*.h' --include='*.cpp' -E 'VENDRIK_BUILD_[BC]' \
     runtime motion player training programs variants 2>/dev/null; then
  echo "builds B and C share their objects: no source may test VENDRIK_BUILD_B or VENDRIK_BUILD_C"
  status=1
fi
exit $status
