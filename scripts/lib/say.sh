# shellcheck shell=bash disable=SC2034  # kqa_root, for the libraries that source this
# The core every script's library takes: the checkout's root and the one way
# a script speaks to its user.

kqa_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

kqa_say() { echo "${kqa_script_name:-scripts}: $*" >&2; }
