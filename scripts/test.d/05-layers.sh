# Every #include under src/ follows the layers in scripts/layers/allowed.txt, and every
# function is declared by the folder that defines it.
set -euo pipefail
export PYTHONDONTWRITEBYTECODE=1
python3 -m unittest discover -q -s scripts/layers -p 'test_*.py'
python3 scripts/check-layers
