#!/usr/bin/env bash
# The pages of a release build carry no test-only route: exported as scripts/release.sh has them exported
# (scripts/pages.sh rilis), their bundle names none of the route files kasir/app/**/__* and holds none of their
# code, while the test build's pages (the program folder the tests run) hold every one of them.
set -euo pipefail
build="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
if [ ! -f "$root/kasir/package.json" ] || [ ! -d "$root/kasir/node_modules" ]; then
  echo "SKIPPED: the pages are not installed"
  exit 0
fi
release="$(bash "$root/scripts/pages.sh" rilis)"
[ -f "$release/index.html" ] || { echo "no index.html in $release"; exit 1; }
ls "$release"/_expo/static/js/web/entry-*.js >/dev/null

mapfile -t routes < <(cd "$root/kasir/app" && find . -name '__*' -type f | sort)
[ "${#routes[@]}" -gt 0 ] || { echo "no test-only route files found under kasir/app"; exit 1; }
fail=0
for r in "${routes[@]}"; do
  if grep -rqF "\"$r\"" "$release"; then echo "release pages carry the route $r"; fail=1; fi
done
# Whatever the bundler calls them: no route file whose name starts with "__", no file of that name.
if grep -rEoh '"\./([^"]*/)?__[^"/]*\.[jt]sx?"' "$release" | grep .; then echo "release pages carry a test route"; fail=1; fi
if find "$release" -name '__*' | grep .; then echo "release export has a test route file"; fail=1; fi
# The data-layer harness's own code (its ready marker) is gone with it.
if grep -rqF 'uji-siap' "$release"; then echo "release pages carry the data-layer harness"; fail=1; fi

# The same checks would see the routes: the test build's pages have every one.
tested="$build/app/build/kasir"
if [ -f "$tested/index.html" ]; then
  for r in "${routes[@]}"; do
    grep -rqF "\"$r\"" "$tested" || { echo "the test build's pages lack $r"; fail=1; }
  done
  grep -rqF 'uji-siap' "$tested" || { echo "the test build's pages lack the data-layer harness"; fail=1; }
fi
[ "$fail" = 0 ] || exit 1
echo "release pages: ${#routes[@]} test-only routes left out"
