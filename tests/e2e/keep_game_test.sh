#!/usr/bin/env bash
# The game in progress is kept between runs: after Alt+X, SIGHUP and SIGTERM the next start
# shows the same board, start, count, time and the move to redo; after kill -9 the moves up to
# the last seconds are there; a damaged file is kept aside; --new starts afresh.
# Usage: keep_game_test.sh BINARY
set -u
bin="${1:?usage: keep_game_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

state="$XDG_STATE_HOME/getorde/game"

# The info text at the right end of the status line: the time and the count.
info() {
  e2e_status_line | awk '{ print $(NF - 1), $NF }'
}

# play: a new game; three moves a second apart and one taken back. Sets $start (the tiles at
# the start), $tiles and $shown (the tiles and the info text at the end).
play() {
  e2e_start 80 25 "$bin" --new
  e2e_wait_until e2e_board_shown || return 1
  start="$(e2e_tiles)"
  e2e_move >/dev/null || return 1
  sleep 1.1
  e2e_move >/dev/null || return 1
  e2e_move >/dev/null || return 1
  e2e_send M-BSpace
  e2e_sync || return 1
  tiles="$(e2e_tiles)"
  shown="$(info)"
}

# taken_up WHAT: starts the game again and checks it is the one left. After kill -9 the time
# is the one of the last write, within two seconds after the last move.
taken_up() {
  e2e_start 80 25 "$bin"
  e2e_wait_until e2e_board_shown || return 1
  e2e_expect_eq "$1: the same board" "$(e2e_tiles)" "$tiles"
  e2e_expect_eq "$1: the same count" "$(info | awk '{ print $2 }')" "${shown#* }"
  # The clock ran on until the way out: the time read before it, or a second more (after
  # kill -9, the time of the last write, within two seconds after the last move).
  local was now more=1
  [[ "$1" == "kill -9" ]] && more=2
  was=$((10#${shown:3:2})) now="$(info | awk '{ split($1, t, ":"); print t[2] + 0 }')"
  e2e_check "$1: the time kept ($now s, read $was s before the way out)" \
    test "$now" -ge "$was" -a "$now" -le "$((was + more))"
  shown="$(info)"
  # The clock waits for the next move.
  sleep 1.1
  e2e_expect_eq "$1: the clock stands still" "$(info)" "$shown"
  e2e_send M-r
  e2e_sync
  e2e_check "$1: the move taken back can be made again" test "$(e2e_tiles)" != "$tiles"
  e2e_check "$1: ... as a counted move" test "$(info | awk '{ print $2 }')" -eq \
    "$(($(awk '{ print $2 }' <<<"$shown") + 1))"
  e2e_send M-s b
  e2e_sync
  e2e_expect_eq "$1: Beginstand goes back to the kept start" "$(e2e_tiles)" "$start"
  e2e_send M-x
  e2e_wait_exit >/dev/null
}

for how in Alt+X HUP TERM; do
  e2e_check "$how: a game played" play
  if [[ "$how" == Alt+X ]]; then
    e2e_send M-x
  else
    e2e_signal "$how"
  fi
  e2e_wait_exit >/dev/null
  e2e_check "$how: the terminal given back" e2e_screen_has_exit_line
  e2e_check "$how: the game is kept" grep -q '^history ' "$state"
  taken_up "$how"
done

# kill -9 three seconds after the last move: that move was written meanwhile.
e2e_check "kill -9: a game played" play
sleep 3
e2e_signal KILL
e2e_wait_exit >/dev/null
taken_up "kill -9"

# A damaged file is moved aside and said once; a fresh game plays.
head -c 300 /dev/urandom >"$state"
cp "$state" "$E2E_DIR/garbage"
e2e_start 80 25 "$bin"
e2e_check "garbage: the game says where it went" e2e_wait_for "onleesbaar"
aside="$(find "$XDG_STATE_HOME/getorde" -name 'game.broken-*')"
e2e_expect_eq "garbage: one file kept aside" "$(wc -l <<<"$aside")" 1
e2e_check "garbage: kept whole" cmp -s "$aside" "$E2E_DIR/garbage"
e2e_send Enter
e2e_check "garbage: a fresh game plays" e2e_wait_until e2e_board_shown
e2e_expect_eq "garbage: from zero" "$(info)" "00:00 0"
e2e_check "garbage: a tile moves" eval "e2e_move >/dev/null"
e2e_send M-x
e2e_wait_exit >/dev/null
e2e_check "garbage: the new game is kept" grep -q '^moves 1$' "$state"

# --new: a fresh board although a game is kept.
e2e_check "--new: a game played" play
e2e_send M-x
e2e_wait_exit >/dev/null
e2e_start 80 25 "$bin" --new
e2e_wait_until e2e_board_shown
e2e_expect_eq "--new: from zero" "$(info)" "00:00 0"
e2e_check "--new: another board" test "$(e2e_tiles)" != "$tiles"
e2e_send M-x
e2e_wait_exit >/dev/null

e2e_finish
