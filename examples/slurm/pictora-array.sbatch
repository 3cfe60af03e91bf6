#!/bin/bash
# Turns every photo below a shared folder gray, as a Slurm job array of 16
# tasks. Each task takes its own share of the inputs (--shard K/16) and uses
# the cores Slurm gave it (-j). Submit from any host that sees the shared
# folder:
#
#   sbatch examples/slurm/pictora-array.sbatch
#
# Retrying: a task that failed or was cancelled is run again alone, keeping
# its share, with its index (here task 5):
#
#   sbatch --array=5 examples/slurm/pictora-array.sbatch
#
# or the whole array again with `sbatch examples/slurm/pictora-array.sbatch`.
# Either way --skip-existing leaves the outputs that exist, so a retry does
# only what is missing. The number of shares is written below, not taken from
# SLURM_ARRAY_TASK_COUNT, which a one-task retry sets to 1. Keep it equal to
# the number of indices in --array, which starts at 0 so that
# SLURM_ARRAY_TASK_ID is a valid share.
#
# The program and the folders come from the environment, which sbatch hands
# to the tasks: PICTORA, PICTORA_INPUT, PICTORA_OUTPUT, PICTORA_REPORTS.
#SBATCH --job-name=pictora-gray
#SBATCH --array=0-15
#SBATCH --cpus-per-task=8
set -euo pipefail

shares=16
pictora=${PICTORA:-pictora}
input=${PICTORA_INPUT:-/shared/photos}
output=${PICTORA_OUTPUT:-/shared/gray}
reports=${PICTORA_REPORTS:-/shared/reports}

mkdir -p "$reports"
exec "$pictora" effect gray -r "$input" -d "$output" --skip-existing -j "${SLURM_CPUS_PER_TASK:-1}" \
  --shard "$SLURM_ARRAY_TASK_ID/$shares" \
  --report "$reports/gray-$SLURM_ARRAY_TASK_ID.jsonl"
