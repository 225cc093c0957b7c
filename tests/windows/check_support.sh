# Sourced by the Windows checks: a temporary folder $work, removed when the script exits, and
# fail MESSAGE, which reports one failed check under the script's name and counts it in $failures.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  failures=$((failures + 1))
}
