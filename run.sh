#!/usr/bin/env bash
# Sets everything up on a Debian 12 machine, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
# The game alone: the tests and what they need come with ./test.sh.
cmake --preset default -DPOMLETTE_TESTS=OFF >/dev/null
cmake --build --preset default
exec ./build/bin/pomlette "$@"
