#!/usr/bin/env bash
# Start-up seeding: the generator is seeded from the clock before the first board is built, so
# launches of the program start on different boards. Usage: seed_test.sh BINARY
set -u
bin="${1:?usage: seed_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# first_board FILE: launches the program on a new game (not the one the last launch kept) and
# writes its first board to FILE, as the numbers shown with their places.
first_board() {
  e2e_start 80 25 "$bin" --new
  e2e_wait_for "Getallenordenaar" || return 1
  e2e_wait_until e2e_board_shown || return 1
  e2e_settled_capture >/dev/null
  e2e_tiles >"$1"
  e2e_send M-x
  e2e_wait_exit >/dev/null
}

boards=()
for launch in 1 2 3; do
  first_board "$E2E_DIR/board"
  board="$(cat "$E2E_DIR/board")"
  e2e_check "launch $launch shows a whole 4x4 board" test "$(wc -l <<<"$board")" -eq 15
  boards+=("$board")
  sleep 0.05
done
# Three launches on one fixed board would mean an unseeded generator; two equal boards out of
# three by chance are far less likely than one in a million.
distinct="$(printf '%s\n--\n' "${boards[@]}" | awk 'BEGIN { RS = "--\n" } { seen[$0] = 1 } END { print length(seen) }')"
e2e_check "the launches start on different boards" test "$distinct" -ge 2
e2e_finish
