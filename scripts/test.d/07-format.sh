# Every C++ file is laid out as clang-format (Debian's clang-format 14, .clang-format at the
# root) lays it out. To fix: clang-format -i FILE.
set -euo pipefail
version=$(clang-format --version)
[[ "$version" == *"version 14."* ]] || { echo "format: expected clang-format 14, found: $version"; exit 1; }
mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.c')
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/tessaryn-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/tessaryn-format.$$ | cut -d: -f1 | sort -u | sed 's/^/format: not formatted: /' | head -n 50
  rm -f /tmp/tessaryn-format.$$
  exit 1
fi
rm -f /tmp/tessaryn-format.$$
echo "format: ${#files[@]} files laid out as clang-format lays them out"
