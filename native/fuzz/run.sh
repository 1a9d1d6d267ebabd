#!/usr/bin/env bash
# native/fuzz/run.sh SECONDS: every fuzz target, 64-bit and 32-bit, for
# SECONDS each, as many at a time as there are processors, from the seed
# corpus in build/native/seeds (make_seeds) and the corpus the earlier runs
# grew in build/native/corpus. A finding is saved in build/native/findings,
# printed with the command that replays it, and fails the run. Then the
# coverage the corpus reaches in the two readers (llvm-cov).
set -euo pipefail
seconds=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$root/build/native
dict=$(cd "$(dirname "$0")" && pwd)/module.dict
mkdir -p "$native/findings" "$native/logs"
runs=()
for width in 64 32; do
  for target in plugin_check checker_findings template; do runs+=("$width $target"); done
done

run_one() {
  local width=$1 target=$2 seeds corpus log
  seeds=$native/seeds/module
  [ "$target" = template ] && seeds=$native/seeds/template
  corpus=$native/corpus/$target
  log=$native/logs/$target-$width.log
  mkdir -p "$corpus"
  if "$native/$width/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -dict="$dict" \
       -print_final_stats=1 -artifact_prefix="$native/findings/$target-$width-" "$corpus" "$seeds" \
       >"$log" 2>&1; then
    printf '  %-17s %s-bit %9s runs, %7s per second, %4s new inputs\n' "$target" "$width" \
      "$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")" \
      "$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")" \
      "$(sed -n 's/^stat::new_units_added: *//p' "$log")"
  else
    local saved
    saved=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    echo "  FINDING: $target $width-bit: $(grep -m1 -E 'ERROR|runtime error|disagree|deadly' "$log" || echo 'see the log')"
    echo "    input saved in ${saved:-?} (log $log)"
    echo "    replay: $native/$width/fuzz_$target ${saved:-INPUT}"
    return 1
  fi
}
export -f run_one
export native dict seconds

echo "Fuzzing each target for $seconds s (${#runs[@]} runs, $(nproc) at a time):"
status=0
printf '%s\n' "${runs[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one {}' || status=1

# Coverage of the readers by everything the corpus holds, 64-bit.
profiles=$native/coverage
rm -rf "$profiles" && mkdir -p "$profiles"
for target in plugin_check checker_findings template; do
  corpus=$native/corpus/$target
  seeds=$native/seeds/module
  [ "$target" = template ] && seeds=$native/seeds/template
  find "$corpus" "$seeds" -type f -print0 |
    LLVM_PROFILE_FILE="$profiles/$target-%p-%m.profraw" xargs -0 -n 2000 "$native/64/cover_$target"
done
llvm-profdata merge -o "$profiles/all.profdata" "$profiles"/*.profraw
objects=("$native/64/cover_plugin_check" -object "$native/64/cover_checker_findings"
         -object "$native/64/cover_template")
echo "Coverage of the readers by the corpus (llvm-cov, lines and branches):"
llvm-cov report -instr-profile="$profiles/all.profdata" "${objects[@]}" -show-branch-summary \
  "$root/src/module_reader.cpp" "$root/src/template_reader.cpp" "$root/src/module_bytes.cpp" |
  sed 's/^/  /'
exit $status
