#!/usr/bin/env bash
# Checks the two packages that tools/package.sh made, as a user gets them:
#   - installs build/packages/dn-suite_*.deb with dpkg -i (root needed), runs
#     the programs from PATH in a temporary directory: every program of
#     build/programs.txt (cmake/Programs.cmake) with --version and its man
#     page, both reports (against the expected outputs), hubble_fit on the
#     installed data (against the build tree's run), and a scan on a small
#     anchor made by mersenne_digits; checks LICENSE and the copyright file;
#     builds tests/install/consumer against the installed library, through
#     its CMake package and through pkg-config; imports the Python package
#     with /usr/bin/python3 and has it find the installed data; then removes
#     the package again (also when a check fails);
#   - unpacks build-win/packages/dn-suite-*-win64.zip, checks that it holds
#     every program of build-win/programs.txt and LICENSE, and runs its .exe
#     files under Wine: --version, both reports, hubble_fit and the same scan,
#     which must print what the Linux runs printed (CRLF line ends aside) and
#     save the same candidates.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD

deb=$(realpath build/packages/dn-suite_*.deb)
zip=$(ls build-win/packages/dn-suite-*-win64.zip)
version=$(dpkg-deb -f "$deb" Version)
# The programs of each package, as the build that made it lists them.
mapfile -t programs < <(cut -f1 build/programs.txt)
mapfile -t windows_programs < <(cut -f1 build-win/programs.txt)
[[ " ${programs[*]} " == *" hubble_fit "* && " ${programs[*]} " == *" mersenne_digits "* ]] ||
  { echo "check_packages: build/programs.txt lists only: ${programs[*]}" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/dn-packages.XXXXXX")
installed=no
cleanup() {
  if [[ $installed == yes ]]; then dpkg -r dn-suite >/dev/null || true; fi
  if [[ -n ${WINEPREFIX:-} ]]; then wineserver -k </dev/null >/dev/null 2>&1 || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "check_packages: $*" >&2
  exit 1
}

# same_text FILE EXPECTED: equal once CRLF line ends are turned into LF.
same_text() {
  cmp -s <(sed 's/\r$//' "$1") <(sed 's/\r$//' "$2") || {
    diff <(sed 's/\r$//' "$2") <(sed 's/\r$//' "$1") | head -n 20
    fail "$1 differs from $2"
  }
}

echo "=== $deb"
dpkg-deb -f "$deb" Package Version Maintainer Depends
dpkg -i "$deb"
installed=yes
cd "$tmp"
for program in "${programs[@]}"; do
  [[ $(command -v "$program") == /usr/bin/$program ]] || fail "$program is not on PATH from /usr/bin"
  [[ $("$program" --version) == "$program $version" ]] || fail "$program --version: $("$program" --version)"
  [[ -f /usr/share/man/man1/$program.1.gz ]] || fail "no man page for $program"
done
[[ -z $(dpkg -L dn-suite | grep -v '/dn_model/_core\.' | grep -e tvem_analog_v30 -e '\.so$') ]] ||
  fail "the package holds a plug-in library"
# The licences: ours, and the copyright file in Debian's machine-readable
# format covering every data set.
cmp -s /usr/share/doc/dn-suite/LICENSE "$source/LICENSE" || fail "the package lacks LICENSE"
copyright=/usr/share/doc/dn-suite/copyright
[[ $(head -n 1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
  fail "the copyright file is not in the machine-readable format"
grep -q '^License: Expat$' "$copyright" || fail "the copyright file does not name the MIT (Expat) licence"
for set in /usr/share/dn-suite/data/*/; do
  grep -q "^Files: data/$(basename "$set")/\*$" "$copyright" ||
    fail "the copyright file does not cover data/$(basename "$set")"
done
# Every data file of the source tree, installed (the .deb) and in the zip.
mapfile -t data_files < <(cd "$source" && ls -1 data/*/*)
for file in "${data_files[@]}"; do
  cmp -s "/usr/share/dn-suite/$file" "$source/$file" || fail "the package lacks $file or changed it"
done
# Every page the README links to under docs/, beside it.
while read -r link; do
  [[ -f /usr/share/doc/dn-suite/$link ]] || fail "the package lacks $link, which the README links to"
done < <(grep -o '](docs/[^)#]*' /usr/share/doc/dn-suite/README.md | cut -c3- | sort -u)

unification_report >unification.out
same_text unification.out "$source/tests/unification/expected_output.txt"
derived_exponent_report >derived.out
same_text derived.out "$source/tests/derived_exponent/expected_output.txt"
# hubble_fit on the installed data: what the build tree's program prints on
# the data beside it.
hubble_fit >hubble.out || fail "hubble_fit on the installed data failed"
"$source/build/bin/hubble_fit" >hubble.build.out
same_text hubble.out hubble.build.out

# A small anchor: 2^521 - 1, 157 digits.
mersenne_digits 521 M521.txt
exponent_scanner --mersenne-tune M521.txt 1 2000 >scan.out
grep -q '^Anchor: M521.txt (157 digits)  p=521$' scan.out || fail "the scan did not read the anchor: $(head -n 5 scan.out)"
grep -q '^Saved to mersenne_candidates.txt$' scan.out || fail "the scan saved no candidates"
mv mersenne_candidates.txt scan.candidates
echo "versions, man pages, licences, reports, hubble_fit and a scan on M521.txt: ok"

# The library through both packages, from the system's default places.
cmake -S "$source/tests/install/consumer" -B consumer-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build consumer-cmake >/dev/null
consumer-cmake/dn_model_consumer >consumer-cmake.out
read -r -a flags <<<"$(pkg-config --cflags --libs dn_model)"
g++ -std=c++17 "$source/tests/install/consumer/main.cpp" "${flags[@]}" -o consumer-pkg-config
./consumer-pkg-config >consumer-pkg-config.out
cmp -s consumer-cmake.out consumer-pkg-config.out || fail "the consumer differs between CMake and pkg-config"
echo "dn_model through find_package and pkg-config: ok"

# The Python package, by the system's interpreter, from outside the tree.
dpkg-deb -f "$deb" Depends | grep -q 'python3-numpy' || fail "the package does not depend on python3-numpy"
[[ $(/usr/bin/python3 -c 'import dn_model; print(dn_model.__file__)') == /usr/lib/python3/dist-packages/dn_model/__init__.py ]] ||
  fail "import dn_model does not find the installed package"
# The same bits as the C++ consumer built against the installed library.
consumer_mu=$(awk '$1 == "first_edition::distance_modulus(0.01)" { print $2 }' consumer-cmake.out)
/usr/bin/python3 -c 'import sys; from dn_model import first_edition as fe
sys.exit(fe.distance_modulus(0.01) != float.fromhex(sys.argv[1]))' "$consumer_mu" ||
  fail "the installed Python package and the C++ library differ"
[[ $(/usr/bin/python3 -c 'from dn_model import sn; print(sn.shipped_data_directory())') == /usr/share/dn-suite/data/pantheon ]] ||
  fail "the installed Python package does not find the installed data"
[[ $(command -v dn-posterior) == /usr/bin/dn-posterior && $(dn-posterior --version) == "dn-posterior $version" ]] ||
  fail "dn-posterior is not on PATH from /usr/bin, or its --version differs"
echo "import dn_model: ok"

dpkg -r dn-suite
installed=no
for program in "${programs[@]}"; do
  [[ ! -e /usr/bin/$program ]] || fail "/usr/bin/$program is still there after dpkg -r"
done
echo "dpkg -r: ok"

echo "=== $zip"
cmake -E tar xf "$source/$zip"
top=$(basename "$zip" .zip)
for program in "${windows_programs[@]}"; do
  [[ -f $top/bin/$program.exe ]] || fail "the zip holds no bin/$program.exe"
done
for file in README.md LICENSE docs/install.md docs/exponent_scanner.md docs/unification_report_figure.png \
  share/dn-suite/data/pantheon/lcparam_DS17f.txt share/dn-suite/data/mersenne_factoring/tf_breakeven.txt \
  examples/tvem_analog/tvem_analog.cpp examples/tvem_analog/README.md examples/tvem_analog/dn_plugin.h \
  examples/distance_modulus/CMakeLists.txt examples/distance_modulus/main.cpp; do
  [[ -f $top/$file ]] || fail "the zip holds no $file"
done
for file in "${data_files[@]}"; do
  cmp -s "$top/share/dn-suite/$file" "$source/$file" || fail "the zip lacks $file or changed it"
done
[[ -z $(find "$top" -name '*.dll' -o -name '*.so') ]] || fail "the zip holds a library"

WINEPREFIX=$tmp/wine
export WINEPREFIX WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1
wine "$top/bin/unification_report.exe" >unification.win.out
same_text unification.win.out "$source/tests/unification/expected_output.txt"
wine "$top/bin/derived_exponent_report.exe" >derived.win.out
same_text derived.win.out "$source/tests/derived_exponent/expected_output.txt"
for program in "${windows_programs[@]}"; do
  [[ $(wine "$top/bin/$program.exe" --version | tr -d '\r') == "$program $version" ]] ||
    fail "$program.exe --version"
done
wine "$top/bin/hubble_fit.exe" >hubble.win.out || fail "hubble_fit.exe on the zip's data failed"
same_text hubble.win.out hubble.out
wine "$top/bin/exponent_scanner.exe" --mersenne-tune M521.txt 1 2000 >scan.win.out
same_text scan.win.out scan.out
same_text mersenne_candidates.txt scan.candidates
echo "the zip's programs under Wine: ok"
