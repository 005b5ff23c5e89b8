#!/usr/bin/env bash
# Fails when code outside platform/qt/ includes Qt. Exceptions, each with its reason:
#   (none)
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
hits=$(grep -rn -E '#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)' \
         --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
         app workspace fits plot processing lines classify runs batch typing typecmd python resources \
         tests bench fuzz tools platform 2>/dev/null |
       grep -v '^platform/qt/')
if [ -n "$hits" ]; then
  echo "Qt is included outside platform/qt/:"
  echo "$hits"
  exit 1
fi
echo "Qt stays in platform/qt/."
