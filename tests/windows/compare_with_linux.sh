#!/usr/bin/env bash
# qeloutline.exe (run with wine) writes what the Linux qeloutline writes, byte for byte, on
# stdout and stderr, with the same exit status.
#
#   compare_with_linux.sh LINUX_QELOUTLINE WINDOWS_QELOUTLINE_EXE SOURCE_DIR
#
# Outputs go to files, never through pipes: Wine's services may hold a pipe open. Fails when a
# group of fixtures is missing or fewer comparisons ran than the floor below, so that globs that
# match nothing cannot pass unnoticed.
set -euo pipefail
linux=$1 windows=$2 source=$3
export WINEDEBUG=${WINEDEBUG:--all} LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checks=0 failures=0
# What ran when this floor was set: 52 files (the fixtures, both corpora and the text-mode file)
# in three forms three ways (468), 8 errors and usages, 5 names in three forms and missing (20):
# 496. The floor leaves room for a corpus that loses a few inputs.
min_checks=450

# run WHO STDIN ARGS...: stdout, stderr and the exit status of one program into $work/WHO.*
run() {
  local who=$1 input=$2
  shift 2
  local status=0
  # A status other than 0 is an outcome to compare, not a failure of this script.
  if [ "$who" = windows ]; then
    wine "$windows" "$@" <"$input" >"$work/$who.out" 2>"$work/$who.err" || status=$?
  else
    "$linux" "$@" <"$input" >"$work/$who.out" 2>"$work/$who.err" || status=$?
  fi
  echo "$status" >"$work/$who.status"
}

# differing: the first part (out, err, status) in which the last runs differ; nothing when
# they are the same.
differing() {
  local part
  for part in out err status; do
    if ! cmp -s "$work/linux.$part" "$work/windows.$part"; then
      echo "$part"
      return 0
    fi
  done
}

# windows_run: what the last run of the Windows program gave besides its stdout.
windows_run() {
  echo "  qeloutline.exe: status $(cat "$work/windows.status"), $(wc -c <"$work/windows.out")" \
    "bytes out; on stderr:"
  head -c 600 "$work/windows.err"
  echo
}

# compare LABEL: the last run of each program, stdout, stderr and exit status.
compare() {
  local label=$1 part
  checks=$((checks + 1))
  part=$(differing)
  if [ -n "$part" ]; then
    failures=$((failures + 1))
    echo "DIFFERS ($part): $label"
    cmp "$work/linux.$part" "$work/windows.$part" | head -n 3 || true
    windows_run
  fi
}

# windows_again LABEL STDIN ARGS...: when the last runs differ, the Windows program once more.
# Under load Wine now and then loses its server as a program starts ("wine client error: ...
# Connection reset by peer"), and the program writes nothing, or Wine adds a line of its own to
# the program's stderr. The program's outputs do not change from run to run, so such a run is
# told, with what reached stderr, and only a difference that happens twice fails.
windows_again() {
  local label=$1 input=$2 part
  shift 2
  part=$(differing)
  [ -n "$part" ] || return 0
  echo "RUN AGAIN ($part differs): $label"
  windows_run
  run windows "$input" "$@"
}

# same LABEL STDIN ARGS...: both programs, compared.
same() {
  local label=$1 input=$2
  shift 2
  run linux "$input" "$@"
  run windows "$input" "$@"
  windows_again "$label" "$input" "$@"
  compare "$label"
}

# A first start of Wine may still be bringing up its services; let it finish before comparing.
# Its outcome does not count: the comparisons below judge the program.
wine "$windows" --version >"$work/warm-up" 2>&1 </dev/null || true

cd "$source"
shopt -s nullglob
fixtures=()
for group in 'tests/cli/data/*' 'examples/*.QEL' 'fuzz/corpus/outline/*' \
  'fuzz/corpus/text_helpers/*'; do
  # Unquoted on purpose: the group is a glob.
  # shellcheck disable=SC2206
  files=($group)
  if [ "${#files[@]}" -eq 0 ]; then
    echo "no fixtures match $group in $source" >&2
    exit 1
  fi
  fixtures+=("${files[@]}")
done
shopt -u nullglob
# Bytes that a C runtime in text mode would change: CR LF, and 0x1A, which ends a text file.
printf '1:Setup\r\n2:Sc\x1aale\r\n3:Capacity\r\n\x1a\n2:After\n' >"$work/text-mode.QEL"
for fixture in "${fixtures[@]}" "$work/text-mode.QEL"; do
  [ -f "$fixture" ] || continue
  for form in "" --json --utf8; do
    same "$fixture $form (FILE)" /dev/null $form "$fixture"
    same "$fixture $form (stdin)" "$fixture" $form
    same "$fixture $form (-)" "$fixture" $form -
  done
done

# --diff: each pair of a few files, in every form; OLD or NEW on standard input; its trouble.
diff_files=(tests/cli/data/thirteen-lines.QEL examples/*.QEL "$work/text-mode.QEL")
for old in "${diff_files[@]}"; do
  for new in "${diff_files[@]}"; do
    for form in "" --json --utf8; do
      same "--diff $old $new $form" /dev/null --diff $form "$old" "$new"
    done
  done
done
same "--diff, NEW on stdin" "${diff_files[0]}" --diff "${diff_files[1]}" -
same "--diff, OLD on stdin" "${diff_files[1]}" --diff - "${diff_files[0]}"
same "--diff, a missing file" /dev/null --diff missing.QEL "${diff_files[0]}"
same "--diff, one file" /dev/null --diff "${diff_files[0]}"

# Errors and usage: the same messages and statuses.
mkdir "$work/folder"
same "missing file" /dev/null missing.QEL
same "folder" /dev/null "$work/folder"
same "empty name" /dev/null ""
same "unknown option" /dev/null --frobnicate
same "two files" /dev/null a.QEL b.QEL
same "--help" /dev/null --help
same "--version" /dev/null --version
# Windows' own help switch gives the help (on Linux /? is a path).
run linux /dev/null --help
run windows /dev/null /?
windows_again "/? as --help" /dev/null /?
compare "/? as --help"
same "control bytes in a name" /dev/null $'esc\x1b[31m\tname.QEL'

# Names with any character, by argument, from the folder they are in.
cd "$work"
names=("café.QEL" "файл настроек.QEL" "設定ファイル.QEL" "name with blanks.QEL" "ÄÖÜ €.qel")
for name in "${names[@]}"; do
  printf '1:%s\r\n2:Child\r\n3:Grandchild\r\n' "$name" >"$name"
  for form in "" --json --utf8; do
    same "name $name $form" /dev/null $form "$name"
  done
  same "missing $name" /dev/null "missing $name"
done

echo "$checks comparisons, $failures differ"
if [ "$checks" -lt "$min_checks" ]; then
  echo "only $checks comparisons ran, fewer than $min_checks" >&2
  exit 1
fi
[ "$failures" -eq 0 ]
