# What the benchmarks share, sourced by each of them: the builds they
# measure (the programs as the Debian package and the Windows zip ship
# them), what they print about those builds, timing, medians and ratios,
# and running a Windows program under Wine.
#
# The machine is shared, so a figure is always a ratio against a peer run
# in turn with it (A B A B ...) in the same run, each side's median.

# shellcheck source=../suite
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/suite"
export LC_ALL=C  # a decimal point in $EPOCHREALTIME and in awk

release_dir=$suite_root/build-release

# build_shipped: the five programs in $release_dir as the package is built
# (the README's install steps: the default build type, Release, with the
# hardening of cmake/hardening.cmake). The defaults are given all the same,
# so that an older cache in the directory cannot change them; the compile
# commands are kept for print_build.
build_shipped() {
  configure_and_build "$release_dir" -DDOS_TOOLS_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
    -DDOS_TOOLS_HARDENING=ON -DDOS_TOOLS_FUZZ=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
}

# build_portable_shipped: the five programs in $portable_build_dir as
# ./suite portable builds them for its x86-64 tarball (static PIE).
build_portable_shipped() {
  configure_and_build "$portable_build_dir" -DDOS_TOOLS_TESTS=OFF -DDOS_TOOLS_PORTABLE=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
}

# build_windows_shipped: the Windows programs as ./suite windows builds the
# zip, into $windows_zip_build_dir/programs.
build_windows_shipped() {
  build_windows_tree "$windows_zip_build_dir" -DDOS_TOOLS_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
}

# compile_command DIR SOURCE: the command that compiled SOURCE (a path
# under the repository, or an absolute one) in the build DIR.
compile_command() {
  local source=$2
  [[ $source == /* ]] || source=$suite_root/$source
  grep -F '"command": ' "$1/compile_commands.json" | grep -F -- "-c $source\"" | head -n1 |
    sed -e 's/^ *"command": "//' -e 's/",*$//'
}

# compile_flags DIR SOURCE: its flags, without the file names, include
# folders and dependency outputs.
compile_flags() {
  compile_command "$1" "$2" | tr ' ' '\n' | awk '
    NR == 1 { next }                         # the compiler
    skip { skip = 0; next }
    /^-(o|c|MT|MF)$/ { skip = 1; next }      # an option and its file
    /^-I/ || $0 == "-MD" || $0 == "" { next }
    { printf "%s%s", sep, $0; sep = " " }
    END { print "" }'
}

# link_flags DIR TARGET: the flags TARGET was linked with in DIR, without
# its objects, libraries and output.
link_flags() {
  local command
  if [[ -f $1/build.ninja ]]; then
    command=$(ninja -C "$1" -t commands "$2" | tail -n1)
  else
    command=$(cat "$(find "$1" -path "*/CMakeFiles/$2.dir/link.txt" | head -n1)")
  fi
  tr ' ' '\n' <<<"${command#*&& }" | awk '
    NR == 1 || $0 == ":" || $0 == "&&" { next }
    skip { skip = 0; next }
    $0 == "-o" { skip = 1; next }
    /\.(o|obj|a)$/ || /^-l/ || $0 == "" { next }
    { printf "%s%s", sep, $0; sep = " " }
    END { print "" }'
}

# print_build DIR SOURCE TARGET: what was measured: the compiler, and the
# flags of SOURCE and of TARGET's link, as the build DIR made them.
print_build() {
  local compiler
  compiler=$(compile_command "$1" "$2" | cut -d' ' -f1)
  printf '  %s (%s)\n' "$("$compiler" --version | head -n1)" "${1#"$suite_root"/}"
  printf '  compiled: %s\n' "$(compile_flags "$1" "$2")"
  printf '  linked:   %s\n' "$(link_flags "$1" "$3")"
}

# print_heading WHAT: the date, the commit measured, the machine.
print_heading() {
  local commit
  commit=$(git -C "$suite_root" rev-parse --short HEAD)
  git -C "$suite_root" diff --quiet HEAD -- || commit="$commit with changes not committed"
  printf '%s: %s, commit %s\n' "$1" "$(date -u '+%Y-%m-%d %H:%M UTC')" "$commit"
  printf '%s CPUs visible, %s, %s\n' "$(nproc)" "$(uname -sr)" "$(df -T "${TMPDIR:-/tmp}" | awk 'NR == 2 { print $2 }')"
}

# seconds COMMAND...: runs it, prints its wall time in seconds; fails as
# the command fails, which ends the benchmark.
seconds() {
  local start=$EPOCHREALTIME
  "$@" || return
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# verdict VALUE LIMIT: whether VALUE is at most LIMIT.
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit) ? "met" : "MISSED" }'; }

# in_turn RUNS PREPARE A B: RUNS times PREPARE, A, PREPARE, B (each a
# function name; PREPARE is not timed); the times go to the arrays
# a_times and b_times.
in_turn() {
  local runs=$1 prepare=$2 a=$3 b=$4 r
  a_times=() b_times=()
  for ((r = 0; r < runs; r++)); do
    "$prepare"
    a_times+=("$(seconds "$a")")
    "$prepare"
    b_times+=("$(seconds "$b")")
  done
}

# --- Windows programs under Wine ---

# wine_ready: whether the Windows programs can be built and run here.
wine_ready() {
  [[ -x $wine_loader ]] && command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1
}

# start_bench_wine: the Wine server of the zip's build tree, kept running
# (as ./suite does for its tests), so that no run pays for starting it.
start_bench_wine() {
  export WINEPREFIX=$windows_zip_build_dir/wine-prefix WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1 || true
  wineboot --init </dev/null >/dev/null 2>&1
}

stop_bench_wine() { WINEPREFIX=$windows_zip_build_dir/wine-prefix wineserver -k >/dev/null 2>&1 || true; }

# under_wine PROGRAM ARGUMENT...: the Windows program under Wine. Wine now
# and then fails to start a program at all (exit status 1 at once, no
# output; see ./suite); such a start is tried again, up to three times.
under_wine() {
  local program=$1 try
  shift
  for try in 1 2 3; do
    "$wine_loader" "$windows_zip_build_dir/programs/$program.EXE" "$@" && return 0
  done
  echo "$program did not run under Wine" >&2
  return 1
}
