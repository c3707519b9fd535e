# Every #include under src/ follows the layers in scripts/layers/allowed.txt.
set -euo pipefail
python3 scripts/check-layers
