#!/usr/bin/env bash
# A Windows program carries the version resource and the application manifest, read back from
# the built file with windres: the project's version, the product and company names, the
# copyright line of LICENSE, its own description and file name; Windows 10/11 as its supported
# systems, per-monitor DPI awareness (v2) and long paths.
#
#   resources_test.sh WINDRES PROGRAM_EXE FILE_NAME DESCRIPTION VERSION LICENSE
set -euo pipefail
windres=$1 program=$2 file_name=$3 description=$4 version=$5 license=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$windres" -i "$program" -O rc -o "$work/resources.rc"
failures=0
expect() { # expect WHAT PATTERN: a line of the dumped resources matches the fixed string
  if ! grep -qF -- "$2" "$work/resources.rc"; then
    echo "MISSING $1: $2"
    failures=$((failures + 1))
  fi
}
IFS=. read -r major minor patch <<<"$version"
copyright=$(grep -m1 '^Copyright ' "$license")
company=$(sed -E 's/^Copyright [0-9, -]+ //' <<<"$copyright")
expect "binary file version" "FILEVERSION $major, $minor, $patch, 0"
expect "binary product version" "PRODUCTVERSION $major, $minor, $patch, 0"
expect FileVersion "VALUE \"FileVersion\", \"$version\""
expect ProductVersion "VALUE \"ProductVersion\", \"$version\""
expect ProductName 'VALUE "ProductName", "QEL Viewer"'
expect CompanyName "VALUE \"CompanyName\", \"$company\""
expect LegalCopyright "VALUE \"LegalCopyright\", \"$copyright\""
expect FileDescription "VALUE \"FileDescription\", \"$description\""
expect OriginalFilename "VALUE \"OriginalFilename\", \"$file_name\""
expect "the manifest" '1 24 /* RT_MANIFEST */'
expect "Windows 10 and 11" 'supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""'
expect "per-monitor DPI awareness v2" '>PerMonitorV2</dpiAwareness>'
expect "long paths" '>true</longPathAware>'
if [ "$failures" -ne 0 ]; then
  echo "in $program:"
  cat "$work/resources.rc"
  exit 1
fi
echo "$program: version $version and the manifest"
