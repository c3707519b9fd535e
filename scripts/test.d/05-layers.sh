# Every #include under src/ follows the layers in scripts/layers/allowed.txt, every function is
# declared by the folder that defines it, and no page feature imports another (scripts/layers/pages.txt).
set -euo pipefail
export PYTHONDONTWRITEBYTECODE=1
python3 -m unittest discover -q -s scripts/layers -p 'test_*.py'
python3 scripts/check-layers
python3 scripts/check-page-imports
# The page check still refuses its fixture: two features that import each other and a feature
# that imports the root outside its test.
fixture=scripts/layers/fixtures/pages-crossing
if report=$(python3 scripts/check-page-imports "$fixture"); then
  echo "layers: check-page-imports accepted $fixture"
  exit 1
fi
[[ "$report" == *"check-page-imports: 3 forbidden import(s)" ]] || {
  printf 'layers: check-page-imports reported on %s:\n%s\n' "$fixture" "$report"
  exit 1
}
# Log targets are named once, in src/base/log/targets.hpp; code elsewhere uses those names.
if grep -rnE '"tessaryn_(lib|shell)(::[a-z_]+)*"' src --include='*.cpp' --include='*.hpp' |
  grep -vE '^src/base/log/targets\.hpp:|^[^:]+:[0-9]+:\s*//'; then
  echo "layers: a log target above is spelled out instead of taken from src/base/log/targets.hpp"
  exit 1
fi
