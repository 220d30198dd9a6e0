#!/usr/bin/env bash
# Builds the library with clang's fuzzing instrumentation in its own tree, links a
# fuzz target against it and runs it. Exit 77 (skipped) without clang.
# usage: run_fuzz.sh <source dir> <build dir> <target> [runs N | seconds N]
#   runs N (the default, 200000): a fixed seed and a fixed number of inputs, so the
#   same inputs every time: what the test suite runs, which a change elsewhere
#   cannot fail by chance.
#   seconds N: a random seed for N seconds, to search for new faults.
# ASAN_OPTIONS from the environment replaces the default, which leaves leak checks off.
set -eu
src=$1 out=$2 target=$3 mode=${4:-runs} count=${5:-200000}
case "$mode" in
    runs) limits="-seed=1 -runs=$count" ;;
    seconds) limits="-seed=0 -max_total_time=$count" ;;
    *) echo "usage: run_fuzz.sh <source dir> <build dir> <target> [runs N | seconds N]"; exit 2 ;;
esac
command -v clang++ >/dev/null && command -v clang >/dev/null || { echo "clang not found: skipped"; exit 77; }
# Undefined behaviour stops the run like a memory fault does, rather than passing as a
# message among the fuzzer's output.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
flags="$sanitize -fsanitize=fuzzer-no-link -fno-omit-frame-pointer -g -O1"
mkdir -p "$out"
# A tree configured with other flags is configured again.
if [ ! -f "$out/qz/build.ninja" ] || [ "$(cat "$out/flags" 2>/dev/null)" != "$flags" ]; then
    rm -rf "$out/qz"
    cmake -S "$src" -B "$out/qz" -G Ninja -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DQZ_TESTS=OFF >"$out/configure.log"
    echo "$flags" >"$out/flags"
fi
# Code that only g++ takes is a fault like any other: a skip here would quietly drop
# every fuzz target from the suite.
if ! cmake --build "$out/qz" --target qzlib -j 4 >"$out/build.log" 2>&1; then
    tail -40 "$out/build.log"
    echo "the library does not build with clang (see $out/build.log)"
    exit 1
fi
if ! clang++ -std=c++20 -fsanitize=fuzzer $sanitize -g -O1 -I"$src" -I"$out/qz/generated" \
    "$src/tests/fuzz/${target}_fuzz.cpp" "$out/qz/libqzlib.a" \
    -lncurses -ltinfo -lcrypt -lutil -lresolv -lm -o "$out/${target}_fuzz" 2>"$out/link.log"; then
    tail -40 "$out/link.log"
    echo "the fuzz target does not link (see $out/link.log)"
    exit 1
fi
corpus="$out/${target}_corpus"
mkdir -p "$corpus"
cp -n "$src/tests/fuzz/${target}_seeds/"* "$corpus/" 2>/dev/null || true
cd "$out"
# The fixed run reads only the kept seeds, so that what earlier runs added to the
# corpus cannot change which inputs it tries.
if [ "$mode" = runs ]; then
    fixed="$out/${target}_fixed"
    rm -rf "$fixed"
    mkdir -p "$fixed"
    cp "$src/tests/fuzz/${target}_seeds/"* "$fixed/" 2>/dev/null || true
    corpus="$fixed"
fi
# shellcheck disable=SC2086
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} UBSAN_OPTIONS=print_stacktrace=1 "./${target}_fuzz" $limits -max_len=12001 \
    -print_final_stats=1 "$corpus"
