#!/usr/bin/env bash
# The curve's inputs, "kappa,tempt" with tempt 1: kappa from -1000 to 2500 in
# steps of 5, and closer around the two ends of the half-time's range
# (about 1101.22 and 2202.55), so that the chart draws both jumps steeply.
set -euo pipefail
export LC_ALL=C
{
  seq -1000 5 2500
  printf '%s\n' 1100 1100.5 1101 1101.1 1101.2 1101.22 1101.23 1101.3 1102 \
    2202 2202.5 2202.54 2202.55 2202.6 2203
} | sort -g -u | awk 'BEGIN { print "kappa,tempt" } { print $1 ",1" }'
