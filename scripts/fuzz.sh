#!/usr/bin/env bash
# Builds the libFuzzer target of arc's archive reader with clang in its own
# folder and runs it for a bounded time; a crash makes the script fail.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BC_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${BC_FUZZ_SECONDS:-90}"
cmake -S "$root/tools/arc" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBC_FUZZ=ON >/dev/null
cmake --build "$build_dir" --target fuzz_arc_reader arc --parallel 2
# Seeds: small real archives made by arc itself, plain, encrypted and damaged.
corpus="$build_dir/corpus"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$corpus" "$work/src/dir"
printf 'hello\n' >"$work/src/a.txt"
head -c 5000 /dev/zero >"$work/src/dir/zeros.bin"
seq 1 2000 >"$work/src/dir/numbers.txt"
arc="$build_dir/arc"
"$arc" a "$corpus/plain.arc" -dp"$work/src" a.txt dir -m1 -i0 >/dev/null
"$arc" a "$corpus/lzma.arc" -dp"$work/src" a.txt dir -m4 -i0 >/dev/null
"$arc" a "$corpus/enc.arc" -dp"$work/src" a.txt -hpfuzz -i0 >/dev/null
head -c 200 "$corpus/plain.arc" >"$corpus/cut.arc"
"$build_dir/fuzz_arc_reader" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 \
    -max_len=65536 "$corpus"
