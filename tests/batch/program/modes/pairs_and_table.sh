#!/usr/bin/env bash
# The table of the add-in's life, pairs of numbers, the bad ones named, and
# the usage on a wrong command line.
# pairs_and_table.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/../start.sh"

run 0
expect_in out "xlAutoOpen -> 1"
expect_in out "function     LinExpT50(kappa,t(empt))"
expect_in out "Tessarolind KQA"
expect_in out "Thank you for adding KQATessarolind.XLL"
expect_in out "0.6931468638"
expect_in out "   10  *"
expect_in out "an end of the search interval"
expect_in out "Farewell to KQATessarolind.XLL!"
expect_in out "host memory outstanding: 0"

run 0 2 10
expect_in out "24.7731751"

run 1 2 10 x 1
expect_in out "24.7731751"
expect_in err "'x' is not a number"

run 1 2 10 1e400 1 1 +-1
expect_in out "24.7731751"
expect_in err "kappa '1e400' is out of the range of a double"
expect_in err "tempt '+-1' is not a number"

run 2 1 2 3
expect_in err "usage:"
expect_in err "exit status"
expect_in err "5 writing standard output failed"
run 2 --bogus
expect_in err "usage:"

checks_verdict "the table, pairs and wrong command lines as expected"
