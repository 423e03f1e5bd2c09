#!/usr/bin/env bash
# Compares arc at every level with xz -T0 and zstd -T0 on one corpus:
# compressed size, ratio, packing and unpacking speed. Not run by the tests.
# Usage: bench/arc/compare.sh [path-to-arc] [corpus-folder]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
arc="${1:-$root/build/bin/arc}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
corpus="${2:-}"
if [[ -z "$corpus" ]]; then
    # A mixed corpus from the system: text, manuals, shared libraries.
    corpus="$work/corpus"
    mkdir -p "$corpus"
    cp -rL /usr/include/c++ "$corpus/include" 2>/dev/null || true
    cp -L /usr/lib/x86_64-linux-gnu/libQt6Core.so.6 /usr/lib/x86_64-linux-gnu/libstdc++.so.6 \
        "$corpus/" 2>/dev/null || true
    cp -r /usr/share/man/man3 "$corpus/man3" 2>/dev/null || true
fi
tar -cf "$work/corpus.tar" -C "$corpus" .
size=$(stat -c %s "$work/corpus.tar")

now() { date +%s.%N; }
report() { # name packed-size pack-seconds unpack-seconds
    awk -v n="$1" -v p="$2" -v c="$3" -v d="$4" -v s="$size" 'BEGIN {
        printf "| %-14s | %12d | %6.2f%% | %8.1f | %8.1f |\n", n, p, 100*p/s, s/1e6/c, s/1e6/d }'
}

echo "Corpus: $size bytes ($(find "$corpus" -type f | wc -l) files), $(nproc) cores"
echo "| tool           |  packed size |  ratio  | pack MB/s | unpack MB/s |"
echo "|----------------|--------------|---------|----------|----------|"
for level in -m1 -m2 -m3 -m4 -m5 -mx; do
    rm -f "$work/t.arc"; rm -rf "$work/out"
    t0=$(now); "$arc" a "$work/t.arc" -dp"$work" corpus.tar "$level" -i0 >/dev/null; t1=$(now)
    "$arc" x "$work/t.arc" -dp"$work/out" -i0 -y >/dev/null; t2=$(now)
    cmp -s "$work/corpus.tar" "$work/out/corpus.tar" || { echo "arc $level: round trip differs"; exit 1; }
    report "arc $level" "$(stat -c %s "$work/t.arc")" "$(echo "$t1 - $t0" | bc)" "$(echo "$t2 - $t1" | bc)"
done
for tool_args in "xz -T0 -6" "xz -T0 -9" "zstd -T0 -3" "zstd -T0 -19"; do
    read -r tool threads lvl <<<"$tool_args"
    t0=$(now); $tool $threads $lvl -c "$work/corpus.tar" >"$work/c.out"; t1=$(now)
    $tool -d $threads -c "$work/c.out" >/dev/null; t2=$(now)
    report "$tool_args" "$(stat -c %s "$work/c.out")" "$(echo "$t1 - $t0" | bc)" "$(echo "$t2 - $t1" | bc)"
done
