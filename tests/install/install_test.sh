#!/usr/bin/env bash
# The installed product (see tests/install/CMakeLists.txt for the cases).
#
#   install_test.sh CASE WORKDIR
#
# CASE: stage, programs, cmake_package, example, pkg_config, headers, shared_object,
# python_data or wheel.  The environment names the build (DN_BUILD_DIR,
# DN_BUILD_CONFIG, DN_CMAKE, DN_GENERATOR, DN_CXX, DN_CONSUMER_FLAGS), the
# staging prefix DN_STAGE, the consumer's source and its build-tree twin, the
# build tree's programs and the reports' expected outputs, the list of
# programs (DN_PROGRAM_LIST, <build>/programs.txt) and the pages that name
# them all (DN_PROGRAM_PAGES).
source "$(dirname "$0")/../robustness/common.sh"

mapfile -t programs < <(cut -f1 "$DN_PROGRAM_LIST")
((${#programs[@]} >= 4)) || { fail "the program list $DN_PROGRAM_LIST names ${#programs[@]} programs"; finish; }

# python_with_package SITE CODE...: the system's interpreter, from outside
# any tree, with SITE first on its path.
python_with_package() {
  local site=$1
  shift
  (cd / && LD_PRELOAD=${DN_PYTHON_PRELOAD:-} PYTHONPATH=$site "$DN_PYTHON" -c "$@")
}

# check_finds_data SITE DATA: dn_model from SITE names DATA/pantheon as its
# shipped data and reads the 40 bins from it.
check_finds_data() {
  local site=$1 data=$2 found
  found=$(python_with_package "$site" "
from dn_model import sn
print(sn.shipped_data_directory())
print(len(sn.shipped_binned_dataset()))" 2>&1)
  [[ $found == "$data/pantheon"$'\n'"40" ]] ||
    fail "dn_model from $site should find $data/pantheon and its 40 bins, found: $found"
}

# check_out_of_reach ROOT SITE: with ROOT (a prefix, or the folder a wheel
# was unpacked into) copied to a folder outside both trees, and the source
# and build trees hidden (a private mount namespace lays an empty folder over
# each), dn_model from the copy's SITE (relative to ROOT) loads every shipped
# probe from the copy, and examples/posterior.py runs a few steps on them.
check_out_of_reach() {
  local root=$1 site=$2 outside
  outside=$(mktemp -d /tmp/dn-out-of-reach.XXXXXX)
  cp -a "$root" "$outside/root"
  cp "$DN_SOURCE_DIR/examples/posterior.py" "$outside/"
  cat >"$outside/probes.py" <<'PYTHON'
import os, sys
from dn_model import probes, sn
for key in ("sn", "bao", "cc", "gdot"):
    probe = probes.shipped(key)
    where = os.path.realpath(probe.source)
    assert where.startswith(sys.argv[1] + "/"), (key, where)
    print(key, len(probe), os.path.relpath(where, sys.argv[1]))
likelihood = probes.Likelihood([probes.shipped(k) for k in ("sn", "bao", "cc", "gdot")])
print("chi2 %.6f" % likelihood.chi2(sn.first_edition()))
PYTHON
  if ! unshare -rm true 2>/dev/null; then
    # A machine without user namespaces (some containers) cannot hide the
    # trees; the rest of this test still runs there, and says what it left out.
    echo "NOTE: unshare -rm is refused here: the out-of-reach run from $root is left out"
    rm -rf "$outside"
    return
  fi
  local hidden=$outside/hidden.txt
  # The build tree first: it may lie in the source tree, which hides it too.
  unshare -rm bash -c '
    mount -t tmpfs none "$1" && mount -t tmpfs none "$2" || exit 3
    cd "$3" || exit 3
    export PYTHONPATH=$3/root/$4 LD_PRELOAD=${DN_PYTHON_PRELOAD:-}
    [[ ! -e $1/CMakeCache.txt && ! -e $2/CMakeLists.txt ]] || { echo "the trees are still in reach"; exit 3; }
    "$DN_PYTHON" probes.py "$3/root" &&
      "$DN_PYTHON" -c "import emcee, matplotlib" 2>/dev/null &&
      "$DN_PYTHON" posterior.py --walkers 8 --max-steps 20 --output posterior.png
  ' hide "$DN_BUILD_DIR" "$DN_SOURCE_DIR" "$outside" "$site" >"$hidden" 2>&1 ||
    fail "with the trees out of reach, dn_model from $root/$site failed: $(cat "$hidden")"
  grep -q '^sn 40 ' "$hidden" && grep -q '^gdot 1 ' "$hidden" && grep -q '^saved posterior.png' "$hidden" ||
    fail "with the trees out of reach: $(cat "$hidden")"
  cp "$hidden" "$work/out_of_reach.txt"
  rm -rf "$outside"
}

fresh_workdir
cd "$work" || exit 1

# What the installed example prints for `distance_modulus 67.4 0.01 1.5`:
# the stored H0 gives the derived report's modulus at z = 0.01 (33.178);
# d_L goes as 1 / H0, so H0 = 67.4 adds 5 log10(70 / 67.4) = 0.082191 mag.
expected_example=$'       z    mu (H0 70)   mu (H0 new)\n  0.0100     33.177819     33.260010\n  1.5000     45.266149     45.348340'

# compare_runs TAG: the staged and the build tree's program gave the same
# status, standard output and standard error (files TAG.{stage,build}.*).
compare_runs() {
  local tag=$1
  cmp -s "$tag.stage.out" "$tag.build.out" || fail "$tag: standard output differs from the build tree's"
  cmp -s "$tag.stage.err" "$tag.build.err" || fail "$tag: standard error differs from the build tree's"
  [[ $(cat "$tag.stage.status") == $(cat "$tag.build.status") ]] ||
    fail "$tag: status $(cat "$tag.stage.status"), the build tree's $(cat "$tag.build.status")"
}

# run_both TAG BUILD_PROGRAM STAGED_PROGRAM ARG...: runs each in a directory
# of its own (TAG.build/, TAG.stage/) holding the anchor M127.txt.
run_both() {
  local tag=$1 build_program=$2 staged_program=$3 side program
  shift 3
  for side in build stage; do
    program=$build_program
    [[ $side == stage ]] && program=$staged_program
    mkdir -p "$tag.$side"
    cp "$DN_M127" "$tag.$side/M127.txt"
    (cd "$tag.$side" && "$program" "$@" >"../$tag.$side.out" 2>"../$tag.$side.err"
      echo $? >"../$tag.$side.status")
  done
  compare_runs "$tag"
}

case $case_name in
stage)
  rm -rf "$DN_STAGE"
  "$DN_CMAKE" --install "$DN_BUILD_DIR" --prefix "$DN_STAGE" --config "$DN_BUILD_CONFIG" >install.log 2>&1 ||
    { fail "cmake --install failed:"; cat install.log; finish; }
  cd "$DN_STAGE" || exit 1
  expected_files=(
    include/dn_model.hpp include/dn_model/operator.hpp include/dn_model/cosmology.hpp
    include/dn_model/distance.hpp include/dn_model/regression.hpp
    include/portable_math.hpp
    share/doc/dn-suite/README.md
    share/doc/dn-suite/examples/tvem_analog/README.md
    share/doc/dn-suite/examples/tvem_analog/tvem_analog.cpp
    share/doc/dn-suite/examples/tvem_analog/dn_plugin.h
    share/doc/dn-suite/examples/distance_modulus/CMakeLists.txt
    share/doc/dn-suite/examples/distance_modulus/main.cpp
    share/dn-suite/data/pantheon/lcparam_DS17f.txt share/dn-suite/data/pantheon/sys_DS17f.txt
    share/dn-suite/data/pantheon/lcparam_full_long.txt
    share/dn-suite/data/pantheon/PROVENANCE.md share/dn-suite/data/pantheon/mit.license
    share/dn-suite/data/desi_dr2_bao/desi_dr2_bao_mean.txt
    share/dn-suite/data/desi_dr2_bao/desi_dr2_bao_cov.txt share/dn-suite/data/desi_dr2_bao/PROVENANCE.md
    share/dn-suite/data/cosmic_chronometers/cc_hz.txt
    share/dn-suite/data/cosmic_chronometers/PROVENANCE.md
    share/dn-suite/data/local_gravity/gdot_over_g.txt share/dn-suite/data/local_gravity/PROVENANCE.md
    share/dn-suite/data/local_gravity/gdot_over_g_llr2021.txt
    share/dn-suite/data/pantheon/lcparam_full_long_zhel.txt
    share/dn-suite/data/cmb_acoustic_scale/theta_star.txt share/dn-suite/data/cmb_acoustic_scale/PROVENANCE.md
    share/dn-suite/data/union3/lcparam_full.txt share/dn-suite/data/union3/mag_covmat.txt
    share/dn-suite/data/union3/LICENSE share/dn-suite/data/union3/PROVENANCE.md
    share/dn-suite/data/fine_structure/fine_structure.txt share/dn-suite/data/fine_structure/PROVENANCE.md
    share/dn-suite/data/nucleosynthesis/g_bbn.txt share/dn-suite/data/nucleosynthesis/PROVENANCE.md
    share/dn-suite/data/mersenne_factoring/tf_breakeven.txt
    share/dn-suite/data/mersenne_factoring/PROVENANCE.md
    share/doc/dn-suite/LICENSE share/doc/dn-suite/copyright)
  for program in "${programs[@]}"; do
    [[ -x bin/$program ]] || fail "bin/$program is not installed"
    # Man pages (when help2man was found): one for each program.
    [[ ! -d share/man/man1 || -f share/man/man1/$program.1.gz ]] || fail "$program has no man page"
  done
  # Every data set of the source tree, with its provenance.
  for set in "$DN_SOURCE_DIR"/data/*/; do
    set=$(basename "$set")
    [[ -f share/dn-suite/data/$set/PROVENANCE.md ]] || fail "the data set $set is not installed"
  done
  # Every page that lists the programs names each of them; the README's
  # front page (before its first heading) too, and any count it gives in
  # words ("five console programs") is theirs.
  for page in $DN_PROGRAM_PAGES; do
    for program in "${programs[@]}"; do
      grep -qw -- "$program" "share/doc/dn-suite/$page" || fail "$page does not name $program"
    done
  done
  front_page=$(sed -n '2,/^## /p' share/doc/dn-suite/README.md)
  for program in "${programs[@]}"; do
    grep -qw -- "$program" <<<"$front_page" || fail "the README's front page does not name $program"
  done
  count_words=(zero one two three four five six seven eight nine ten)
  while read -r word; do
    [[ $word == "${count_words[$DN_PROGRAM_COUNT]}" ]] ||
      fail "the README's front page speaks of $word programs; cmake/Programs.cmake lists $DN_PROGRAM_COUNT"
  done < <(grep -oE '\b(one|two|three|four|five|six|seven|eight|nine|ten)( console)? programs' <<<"$front_page" | cut -d' ' -f1)
  # The copyright file in Debian's machine-readable format: our licence and
  # every data set's.
  head -n 1 share/doc/dn-suite/copyright | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "the copyright file is not in the machine-readable format"
  for set in "$DN_SOURCE_DIR"/data/*/; do
    grep -q "^Files: data/$(basename "$set")/\*$" share/doc/dn-suite/copyright ||
      fail "the copyright file does not cover data/$(basename "$set")"
  done
  grep -q '^Copyright (c) 2026 The D_n model suite developers$' share/doc/dn-suite/LICENSE ||
    fail "LICENSE names no copyright holder"
  # Every page and figure the README links to under docs/.
  while read -r link; do
    [[ -f share/doc/dn-suite/$link ]] || fail "the README links to $link, which is not installed"
  done < <(grep -o '](docs/[^)#]*' share/doc/dn-suite/README.md | cut -c3- | sort -u)
  for page in share/doc/dn-suite/docs/*.md; do
    grep -q "](docs/${page##*/})" share/doc/dn-suite/README.md || fail "the README does not link to docs/${page##*/}"
  done
  for file in "${expected_files[@]}"; do
    [[ -f $file ]] || fail "$file is not installed"
  done
  # The phases and error bounds of portable_math serve the library and its
  # tests only.
  internal=$(find include -name detail.hpp -o -name error_bounds.hpp)
  [[ -z $internal ]] || fail "an internal header is installed: $internal"
  # The library directory is lib or lib64 (GNUInstallDirs) under any prefix
  # but /usr.
  libdir=$(dirname "$(find . -name libdn_model.a -print -quit)")
  for file in libdn_model.a libportable_math.a pkgconfig/dn_model.pc \
    cmake/dn_model/dn_model-config.cmake cmake/dn_model/dn_model-config-version.cmake; do
    [[ -f $libdir/$file ]] || fail "<libdir>/$file is not installed (libdir: $libdir)"
  done
  # The example plug-in as a library: nowhere, under no name.
  # (The Python package's extension module is the one shared object.)
  plugins=$(find . -path '*/dn_model/_core.*' -prune -o \( -name 'tvem_analog_v30*' -o -name '*.so' \
    -o -name '*.so.*' -o -name '*.dll' \) -print)
  [[ -z $plugins ]] || fail "a loadable library is installed: $plugins"
  ;;

programs)
  stage_bin=$DN_STAGE/bin
  # The reports: the build tree's bytes, which are the expected outputs.
  run_both unification "$DN_UNIFICATION" "$stage_bin/unification_report"
  compare_stdout unification.stage.out "$DN_UNIFICATION_GOLDEN"
  run_both derived "$DN_DERIVED" "$stage_bin/derived_exponent_report"
  compare_stdout derived.stage.out "$DN_DERIVED_GOLDEN"
  # hubble_fit finds the shipped data beside the installed program as in the
  # build tree, and fits it alike.
  run_both hubble "$DN_HUBBLE" "$stage_bin/hubble_fit"
  check_status "$(cat hubble.stage.status)" 0
  # A scan on the anchor 127, and one with the default plug-in name (nothing
  # beside either program answers to it: the built-in value).
  run_both scan "$DN_SCANNER" "$stage_bin/exponent_scanner" --mersenne-tune M127.txt 2.5 4001 ""
  run_both scan_default_plugin "$DN_SCANNER" "$stage_bin/exponent_scanner" --mersenne-tune M127.txt 1 1000
  for tag in scan scan_default_plugin; do
    check_status "$(cat "$tag.stage.status")" 0
    cmp -s "$tag.stage/mersenne_candidates.txt" "$tag.build/mersenne_candidates.txt" ||
      fail "$tag: the candidate file differs from the build tree's"
  done
  cmp -s scan.stage.out scan_default_plugin.stage.out && fail "the two scans should differ in their window"
  # --help beside an earlier candidate file and an anchor under the default
  # name: status 0, the help text, the directory untouched.
  mkdir help && cd help || exit 1
  printf '127\n' >M136279841.txt
  old_candidates
  before=$(ls -A)
  "$stage_bin/exponent_scanner" --help >../help.out 2>../help.err
  check_status $? 0
  check_old_candidates_intact
  [[ $(ls -A) == "$before" ]] || fail "--help changed the directory: $(ls -A)"
  cd ..
  [[ $(head -n 1 help.out) == "Usage: exponent_scanner "* ]] || fail "--help printed $(head -n 1 help.out)"
  for program in "${programs[@]}"; do
    [[ $("$stage_bin/$program" --version) == "$program $DN_VERSION" ]] ||
      fail "$program --version: $("$stage_bin/$program" --version)"
  done
  ;;

cmake_package)
  "$DN_CMAKE" -S "$DN_CONSUMER_SOURCE" -B consumer-build -G "$DN_GENERATOR" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$DN_STAGE" \
    -DCMAKE_CXX_COMPILER="$DN_CXX" -DCMAKE_CXX_FLAGS="$DN_CONSUMER_FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$DN_CONSUMER_FLAGS" >configure.log 2>&1 ||
    { fail "configuring the consumer failed:"; cat configure.log; finish; }
  grep -q "dn_model_DIR:PATH=$DN_STAGE/" consumer-build/CMakeCache.txt ||
    fail "find_package did not take dn_model from the stage: $(grep dn_model_DIR consumer-build/CMakeCache.txt)"
  "$DN_CMAKE" --build consumer-build >build.log 2>&1 ||
    { fail "building the consumer failed:"; cat build.log; finish; }
  consumer-build/dn_model_consumer >consumer.out 2>consumer.err
  check_status $? 0
  check_stderr consumer.err
  "$DN_CONSUMER_REFERENCE" >reference.out
  cmp -s consumer.out reference.out || { fail "the consumer's values differ from the build tree's:"; diff consumer.out reference.out; }
  ;;

example)
  # Built as a user would, from the installed folder (out of source).
  "$DN_CMAKE" -S "$DN_STAGE/share/doc/dn-suite/examples/distance_modulus" -B example-build \
    -G "$DN_GENERATOR" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$DN_STAGE" \
    -DCMAKE_CXX_COMPILER="$DN_CXX" -DCMAKE_CXX_FLAGS="$DN_CONSUMER_FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$DN_CONSUMER_FLAGS" >configure.log 2>&1 ||
    { fail "configuring the example failed:"; cat configure.log; finish; }
  "$DN_CMAKE" --build example-build >build.log 2>&1 ||
    { fail "building the example failed:"; cat build.log; finish; }
  example-build/distance_modulus 67.4 0.01 1.5 >example.out 2>example.err
  check_status $? 0
  check_stderr example.err
  [[ $(cat example.out) == "$expected_example" ]] || { fail "the example printed:"; cat example.out; }
  awk 'NR > 1 { d = $3 - $2; if (d < 0.0821905 || d > 0.0821915) exit 1 }' example.out ||
    fail "the change of H0 does not shift every modulus by 5 log10(70 / 67.4)"
  example-build/distance_modulus 67.4 0.01 abc >bad.out 2>bad.err
  check_status $? 1
  check_stderr bad.err 'distance_modulus: a redshift must be a positive number, not "abc"'
  [[ ! -s bad.out ]] || fail "the example printed before rejecting its arguments"
  ;;

pkg_config)
  # As a user whose compiler defaults to an older standard would build: the
  # consumer and the installed example, each with -std=gnu++14 first and
  # then pkg-config's flags, which must bring the C++17 the headers need.
  # Without them the same command warns of C++17 extensions (GCC) or fails
  # (compilers without the extensions): -Werror turns either into a failure.
  pc_file=$(find "$DN_STAGE" -name dn_model.pc -print -quit)
  export PKG_CONFIG_PATH=${pc_file%/*}
  [[ $("$DN_PKG_CONFIG" --modversion dn_model) == "$DN_VERSION" ]] ||
    fail "pkg-config --modversion: $("$DN_PKG_CONFIG" --modversion dn_model)"
  read -r -a cflags <<<"$("$DN_PKG_CONFIG" --cflags dn_model)"
  read -r -a libs <<<"$("$DN_PKG_CONFIG" --libs dn_model)"
  [[ " ${cflags[*]} " == *" -I$DN_STAGE/include "* ]] || fail "pkg-config's Cflags do not name the stage: ${cflags[*]}"
  read -r -a extra <<<"$DN_CONSUMER_FLAGS"
  older=(-std=gnu++14 -Wall -Wextra -Werror "${extra[@]}")
  example=$DN_STAGE/share/doc/dn-suite/examples/distance_modulus/main.cpp
  "$DN_CXX" "${older[@]}" -I"$DN_STAGE/include" -fsyntax-only "$example" >older.log 2>&1 &&
    fail "the example built with -std=gnu++14 and no -std from pkg-config: the check below proves nothing"
  grep -q 'c++17' older.log || { fail "without pkg-config's -std the build failed for another reason:"; cat older.log; }
  "$DN_CXX" "${older[@]}" "${cflags[@]}" "$DN_CONSUMER_SOURCE/main.cpp" "${libs[@]}" -o consumer >build.log 2>&1 ||
    { fail "building the consumer with -std=gnu++14 and pkg-config's flags failed:"; cat build.log; finish; }
  "$DN_CXX" "${older[@]}" "${cflags[@]}" "$example" "${libs[@]}" -o distance_modulus >example.log 2>&1 ||
    { fail "building the example with -std=gnu++14 and pkg-config's flags failed:"; cat example.log; finish; }
  ./consumer >consumer.out 2>consumer.err
  check_status $? 0
  check_stderr consumer.err
  "$DN_CONSUMER_REFERENCE" >reference.out
  cmp -s consumer.out reference.out || { fail "the consumer's values differ from the build tree's:"; diff consumer.out reference.out; }
  ./distance_modulus 67.4 0.01 1.5 >example.out 2>example.err
  check_status $? 0
  check_stderr example.err
  [[ $(cat example.out) == "$expected_example" ]] || { fail "the example built with pkg-config printed:"; cat example.out; }
  ;;

headers)
  # Each installed header alone, as the first and only include of a file:
  # it compiles, and the standard exceptions it documents (a throw or a
  # "throws std::domain_error" in its comments) can be caught with no other
  # include, as a user's program that catches them would.
  read -r -a extra <<<"$DN_CONSUMER_FLAGS"
  mapfile -t headers < <(cd "$DN_STAGE/include" && find . -name '*.hpp' | cut -c3- | sort)
  ((${#headers[@]} >= 9)) || fail "only ${#headers[@]} installed headers: ${headers[*]}"
  for header in "${headers[@]}"; do
    source_file=${header//\//_}.cpp
    printf '#include "%s"\n' "$header" >"$source_file"
    while read -r error; do
      printf 'void catches_%s() { try { throw %s("x"); } catch (const %s&) { } }\n' \
        "${error#std::}" "$error" "$error" >>"$source_file"
    done < <(grep -o 'std::[a-z_]*_error' "$DN_STAGE/include/$header" | sort -u)
    "$DN_CXX" -std=c++17 -Wall -Wextra -Wpedantic -Werror "${extra[@]}" -I"$DN_STAGE/include" \
      -fsyntax-only "$source_file" >"$source_file.log" 2>&1 ||
      { fail "$header does not compile alone:"; cat "$source_file"; cat "$source_file.log"; }
  done
  ;;

shared_object)
  libdir=$(dirname "$(find "$DN_STAGE" -name libdn_model.a -print -quit)")
  read -r -a extra <<<"$DN_CONSUMER_FLAGS"
  "$DN_CXX" -std=c++17 -shared -fPIC "${extra[@]}" -Wl,--no-undefined \
    "$DN_SHARED_OBJECT_SOURCE" -I"$DN_STAGE/include" -L"$libdir" -ldn_model -lportable_math \
    -o libdn_shared.so >build.log 2>&1 ||
    { fail "linking the installed archives into a shared object failed:"; cat build.log; finish; }
  # Loaded beside the installed Python package, when there is one: the same
  # archives, so the same bits.
  if [[ -n ${DN_PYTHON:-} ]]; then
    site=$(dirname "$(dirname "$(find "$DN_STAGE" -path '*/dn_model/__init__.py' -print -quit)")")
    [[ $site == "$DN_STAGE"/lib/python3*/site-packages ]] || fail "the Python package is in $site"
    (cd / && LD_PRELOAD=${DN_PYTHON_PRELOAD:-} PYTHONPATH=$site "$DN_PYTHON" -c "
import ctypes, dn_model.first_edition as fe
shared = ctypes.CDLL('$work/libdn_shared.so').dn_shared_distance_modulus
shared.restype, shared.argtypes = ctypes.c_double, [ctypes.c_double]
assert fe.distance_modulus.__module__ == 'dn_model.first_edition'
for z in (0.01, 0.5, 1.5):
    assert shared(z) == fe.distance_modulus(z), (z, shared(z), fe.distance_modulus(z))
") >python.log 2>&1 || { fail "the shared object or the installed Python package:"; cat python.log; }
  fi
  ;;

python_data)
  # The staged prefix moved elsewhere, as a user's ~/.local is neither the
  # configured prefix nor beside the source tree: the package finds the data
  # under the prefix it now lies in.
  cp -a "$DN_STAGE" moved
  site=$(dirname "$(dirname "$(find "$PWD/moved" -path '*/dn_model/__init__.py' -print -quit)")")
  check_finds_data "$site" "$PWD/moved/share/dn-suite/data"
  # dn-posterior beside the programs, running the moved package.
  command=$PWD/moved/bin/dn-posterior
  version=$(cd / && LD_PRELOAD=${DN_PYTHON_PRELOAD:-} PYTHONPATH=$site "$command" --version 2>&1) ||
    fail "dn-posterior --version failed: $version"
  [[ $version == "dn-posterior "* ]] || fail "dn-posterior --version printed: $version"
  check_out_of_reach "$PWD/moved" "${site#"$PWD/moved/"}"
  ;;

wheel)
  # The files pip builds from (a copy: pip builds in the tree it is given),
  # with this build's module (DN_CMAKE_BUILD_DIR) instead of a build of its own.
  mkdir source
  for file in setup.py pyproject.toml CMakeLists.txt LICENSE docs/python.md python/dn_model data; do
    mkdir -p "source/$(dirname "$file")"
    cp -a "$DN_SOURCE_DIR/$file" "source/$file"
  done
  DN_CMAKE_BUILD_DIR=$DN_BUILD_DIR "$DN_PYTHON" -m pip wheel --no-build-isolation --no-deps \
    --no-index -w dist ./source >pip.log 2>&1 || { fail "pip wheel failed:"; cat pip.log; finish; }
  wheel=$(find dist -name 'dn_model-*.whl' -print -quit)
  [[ -n $wheel ]] || { fail "pip made no wheel:"; ls dist; finish; }
  "$DN_PYTHON" -m zipfile -l "$wheel" >contents.txt
  for file in dn_model/__init__.py dn_model/data/pantheon/lcparam_DS17f.txt \
    dn_model/data/pantheon/sys_DS17f.txt dn_model/data/pantheon/mit.license '.dist-info/LICENSE'; do
    grep -qF "$file" contents.txt || fail "the wheel holds no $file"
  done
  grep -q 'dn_model/_core\.' contents.txt || fail "the wheel holds no extension module"
  grep -qF dn_model/posterior.py contents.txt || fail "the wheel holds no dn_model/posterior.py"
  entry=$("$DN_PYTHON" -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1])
print(z.read(next(n for n in z.namelist() if n.endswith("entry_points.txt"))).decode())' "$wheel")
  [[ $entry == *"dn-posterior = dn_model.posterior:main"* ]] || fail "the wheel has no dn-posterior command: $entry"
  # Installed as pip installs it: unpacked into a folder on the path.
  "$DN_PYTHON" -m zipfile -e "$wheel" site
  check_finds_data "$PWD/site" "$PWD/site/dn_model/data"
  check_out_of_reach "$PWD/site" .
  ;;

*) fail "unknown case $case_name" ;;
esac
finish
