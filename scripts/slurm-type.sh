#!/usr/bin/env bash
# One task of a Slurm job array: types its shard of the spectra named in LIST and writes the
# shard's summary to OUT/summaries/shard-<task>.tsv. Submit with
#   sbatch --array=1-16 --cpus-per-task=8 scripts/slurm-type.sh LIST OUT [korva-type options]
# and, once every task has ended, join the summaries:
#   korva-type --merge OUT/summaries/shard-*.tsv --summary OUT/types.tsv
# (each summary names its shard, so the merge refuses the set while a task's summary is missing).
# A task run again (a requeue, a failed node) keeps the rows its summary already holds.
#SBATCH --job-name=korva-type
#SBATCH --output=korva-type-%A_%a.log
set -euo pipefail

if [ $# -lt 2 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "usage: sbatch --array=1-N $0 LIST OUT [korva-type options]" >&2
  exit 2
fi
list=$1
out=$2
shift 2

# Slurm runs a copy of this script from its spool folder, so nothing beside it can be sourced:
# the shard is worked out here as scripts/slurm-classify.sh does it. Array ids may start at 0 or
# 1 (or anywhere) and step by more than 1 (--array=1-15:2): the shard is the task's place.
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
exec "${KORVA_TYPE:-korva-type}" --from-list "$list" --skip-done --shard "$shard/$count" \
  "${jobs[@]}" --summary "$out/summaries/shard-$shard.tsv" "$@"
