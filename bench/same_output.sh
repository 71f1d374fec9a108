#!/bin/bash
# Runs every output form, with and without a selection, on the regression corpus, the demo and
# a few generated files with two builds of pcgdump, and lists every case whose standard output,
# standard error or exit status differs between them.
#   bench/same_output.sh OLD_PCGDUMP NEW_PCGDUMP PCG_GENERATE WORKDIR
set -u
old=$1 new=$2 gen=$3 work=$4
mkdir -p "$work"
demo=examples/demo.pcg
files=(fuzz/regression/dump/* "$demo")
"$gen" --size 1474490 "$work/big.pcg" >/dev/null
"$gen" --counts 70 61 3 "$work/c70.pcg" >/dev/null
"$gen" --counts 100 130 5 "$work/c100.pcg" >/dev/null
"$gen" "$work/gen.pcg" >/dev/null
head -c 10000 "$demo" >"$work/cut.pcg"
files+=("$work/big.pcg" "$work/c70.pcg" "$work/c100.pcg" "$work/gen.pcg" "$work/cut.pcg")
forms=("" "--json" "--html" "--program D23" "--names" "--program Dr8 --drums" "--program Dr9"
       "--json --program D23" "--json --names" "--html --program D23" "--html --names"
       "--diff $demo" "--diff --json $demo" "--diff --program D23 $demo"
       "--diff --names --json $demo")
run_case() {  # binary tag args... file
    local bin=$1 tag=$2; shift 2
    "$bin" "$@" >"$work/$tag.out" 2>"$work/$tag.err"
    echo $? >"$work/$tag.rc"
    sed -i "s#$bin#PCGDUMP#g" "$work/$tag.err"
}
cases=0 differ=0
for f in "${files[@]}"; do
    for form in "${forms[@]}"; do
        # shellcheck disable=SC2086
        run_case "$old" old $form "$f"
        # shellcheck disable=SC2086
        run_case "$new" new $form "$f"
        cases=$((cases + 1))
        for part in out err rc; do
            if ! cmp -s "$work/old.$part" "$work/new.$part"; then
                echo "differs ($part): pcgdump $form $f"
                differ=$((differ + 1))
            fi
        done
    done
done
echo "$cases cases, $differ differences"
