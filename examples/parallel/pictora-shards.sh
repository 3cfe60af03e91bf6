#!/bin/bash
# Makes small copies of every photo below a shared folder on several hosts
# with GNU parallel: one share of the inputs per host (--shard K/3), one share
# at a time per host (--jobs 1), each run using all of its host's cores. The
# shared folder has the same path on every host and on the one running this
# script. A share that failed is run again by running the script again:
# --skip-existing leaves the outputs that exist.
#
# The hosts, the program and the folders come from the environment:
# PICTORA_HOSTS (parallel's --sshlogin list; ":" is this machine, without
# ssh), PICTORA, PICTORA_INPUT, PICTORA_OUTPUT, PICTORA_REPORTS.
set -euo pipefail

hosts=${PICTORA_HOSTS:-host1,host2,host3}
pictora=${PICTORA:-pictora}
input=${PICTORA_INPUT:-/shared/photos}
output=${PICTORA_OUTPUT:-/shared/small}
reports=${PICTORA_REPORTS:-/shared/reports}

mkdir -p "$reports"
# -q quotes the command for the remote shell, so paths may hold spaces.
parallel -q --sshlogin "$hosts" --jobs 1 \
  "$pictora" convert -r "$input" -d "$output" --quality 80 --skip-existing \
    --shard {}/3 --report "$reports/small-{}.jsonl" ::: 0 1 2
