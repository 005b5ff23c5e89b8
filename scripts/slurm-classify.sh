#!/usr/bin/env bash
# One task of a Slurm job array: classifies its shard of the program spectra named in LIST,
# writing the reports to OUT and its summary to OUT/summaries/shard-<task>.tsv. Submit with
#   sbatch --array=1-16 --cpus-per-task=8 scripts/slurm-classify.sh LIST OUT [korva-classify options]
# and, once every task has ended, join the summaries:
#   korva-classify --merge OUT/summaries/shard-*.tsv --summary OUT/summary.tsv
# (each summary names its shard, so the merge refuses the set while a task's summary is missing).
# A task run again (a requeue, a failed node) redoes only the reports still missing.
#SBATCH --job-name=korva-classify
#SBATCH --output=korva-classify-%A_%a.log
set -euo pipefail

if [ $# -lt 2 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "usage: sbatch --array=1-N $0 LIST OUT [korva-classify options]" >&2
  exit 2
fi
list=$1
out=$2
shift 2

# Array ids may start at 0 or 1 (or anywhere) and step by more than 1 (--array=1-15:2): the
# shard is the task's place in the array.
first=${SLURM_ARRAY_TASK_MIN:-1}
step=${SLURM_ARRAY_TASK_STEP:-1}
count=${SLURM_ARRAY_TASK_COUNT:-$(((${SLURM_ARRAY_TASK_MAX:-$SLURM_ARRAY_TASK_ID} - first) / step + 1))}
if [ $(((SLURM_ARRAY_TASK_ID - first) % step)) -ne 0 ]; then
  echo "$0: task $SLURM_ARRAY_TASK_ID is not on the array's step of $step from $first" >&2
  exit 2
fi
shard=$(((SLURM_ARRAY_TASK_ID - first) / step + 1))

jobs=()
[ -n "${SLURM_CPUS_PER_TASK:-}" ] && jobs=(--jobs "$SLURM_CPUS_PER_TASK")

mkdir -p "$out/summaries"
exec "${KORVA_CLASSIFY:-korva-classify}" --from-list "$list" --out "$out" --skip-done \
  --shard "$shard/$count" "${jobs[@]}" --summary "$out/summaries/shard-$shard.tsv" "$@"
