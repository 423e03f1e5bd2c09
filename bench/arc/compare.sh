#!/usr/bin/env bash
# Compares arc at every level with zstd -T0, xz -T0 (on a tar of the corpus)
# and 7zz (on the folder) on one corpus of real files: packed size, ratio,
# packing and unpacking speed, each the median of several runs. arc packs the
# folder itself, as a user would. Then says, per arc level, which other tool
# and level is both smaller and faster to pack (none: the level is on the
# front), and how fast the LZMA levels unpack against `xz -T0 -d` of the tar.
# Not run by the tests.
# Usage: bench/arc/compare.sh [path-to-arc] [corpus-folder]
#   RUNS=<n> (default 3) runs per tool and level; LEVELS="-m1 -m4" replaces
#   the arc levels; OTHERS="..." replaces the list of other tools and levels
#   ("zstd -1|xz -6|7zz -mx5", ...).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
arc="$(realpath "${1:-$root/build/bin/arc}")"
runs="${RUNS:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
corpus="${2:-}"
if [[ -z "$corpus" ]]; then
    # Real files of a Debian system: C and C++ headers (many small text
    # files), the documentation folder (small texts, compressed changelogs)
    # and a few shared libraries.
    corpus="$work/corpus"
    mkdir -p "$corpus/include" "$corpus/lib"
    for d in c++ linux x86_64-linux-gnu llvm-14 unicode vulkan; do
        cp -rL "/usr/include/$d" "$corpus/include/" 2>/dev/null || true
    done
    cp -rL /usr/share/doc "$corpus/doc" 2>/dev/null || true
    for l in libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6 libstdc++.so.6; do
        cp -L "/usr/lib/x86_64-linux-gnu/$l" "$corpus/lib/" 2>/dev/null || true
    done
fi
corpus="$(realpath "$corpus")"
tar -cf "$work/corpus.tar" -C "$corpus" .
size=$(stat -c %s "$work/corpus.tar")
files=$(find "$corpus" -type f | wc -l)

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
results="$work/results"
: >"$results"

# measure <name> <pack command> <unpack command> <packed file>: runs both
# commands $runs times, checks the output after every unpack.
measure() {
    local name="$1" pack="$2" unpack="$3" packed="$4" packTimes="" unpackTimes="" t0 t1 t2
    for ((i = 0; i < runs; ++i)); do
        rm -rf "$work/p" "$work/out"
        mkdir -p "$work/p" "$work/out"
        t0=$(now)
        eval "$pack" >/dev/null
        t1=$(now)
        eval "$unpack" >/dev/null
        t2=$(now)
        packTimes+="$(echo "$t1 - $t0" | bc)"$'\n'
        unpackTimes+="$(echo "$t2 - $t1" | bc)"$'\n'
    done
    if [[ -f "$work/out/corpus.tar" ]]; then
        cmp -s "$work/corpus.tar" "$work/out/corpus.tar" || { echo "$name: round trip differs"; exit 1; }
    else
        diff -rq "$corpus" "$work/out" >/dev/null || { echo "$name: round trip differs"; exit 1; }
    fi
    echo "$name|$(stat -c %s "$packed")|$(printf %s "$packTimes" | median)|$(printf %s "$unpackTimes" | median)" >>"$results"
}

for level in ${LEVELS:--m1 -m2 -m3 -m4 -m5 -mx}; do
    measure "arc $level" \
        "\"$arc\" a \"$work/p/t.arc\" -dp\"$corpus\" . $level -i0" \
        "\"$arc\" x \"$work/p/t.arc\" -dp\"$work/out\" -i0 -y" "$work/p/t.arc"
done
others="${OTHERS:-zstd -1|zstd -3|zstd -6|zstd -9|zstd -12|zstd -19|xz -0|xz -1|xz -3|xz -6|xz -9|7zz -mx1|7zz -mx3|7zz -mx5|7zz -mx7|7zz -mx9}"
IFS='|' read -r -a list <<<"$others"
for entry in "${list[@]}"; do
    read -r tool lvl <<<"$entry"
    case "$tool" in
    7zz)
        measure "7zz $lvl" "(cd \"$corpus\" && 7zz a \"$work/p/t.7z\" . $lvl -mmt=on)" \
            "7zz x \"$work/p/t.7z\" -o\"$work/out\" -mmt=on" "$work/p/t.7z"
        ;;
    *)
        measure "$tool -T0 $lvl" "$tool -T0 $lvl -c \"$work/corpus.tar\" >\"$work/p/c\"" \
            "$tool -T0 -d -c \"$work/p/c\" >\"$work/out/corpus.tar\"" "$work/p/c"
        ;;
    esac
done

echo "Corpus: $corpus, $size bytes as tar ($files files), $(nproc) cores, median of $runs runs"
echo
echo "| tool            |  packed size |  ratio  | pack s | pack MB/s | unpack s | unpack MB/s |"
echo "|-----------------|-------------:|--------:|-------:|----------:|---------:|------------:|"
awk -F'|' -v s="$size" '{
    printf "| %-15s | %12d | %6.2f%% | %6.2f | %9.1f | %8.2f | %11.1f |\n",
        $1, $2, 100 * $2 / s, $3, s / 1e6 / $3, $4, s / 1e6 / $4 }' "$results"
echo
echo "Per arc level, the other tools that are both smaller and faster to pack:"
awk -F'|' '{ name[NR] = $1; packed[NR] = $2; pack[NR] = $3; unpack[NR] = $4 }
    $1 == "xz -T0 -6" { xz6 = NR }
    END {
        for (i = 1; i <= NR; ++i) {
            if (name[i] !~ /^arc /)
                continue
            better = ""
            for (j = 1; j <= NR; ++j)
                if (name[j] !~ /^arc / && packed[j] < packed[i] && pack[j] < pack[i])
                    better = better (better == "" ? "" : ", ") name[j]
            line = sprintf("  %-8s %s", name[i], better == "" ? "on the front" : "beaten by " better)
            if (name[i] ~ /-m[45]|-mx/ && xz6)
                line = line sprintf("; unpacks at %.2fx the speed of xz -T0 -6 -d", unpack[xz6] / unpack[i])
            print line
        }
    }' "$results"
