#!/usr/bin/env bash
# The game on a real terminal: the board shows, keys move tiles, and whichever way the game ends
# (Alt+X, SIGTERM, SIGHUP) the terminal is given back as it was. Usage: terminal_test.sh BINARY
# shellcheck disable=SC2317  # the predicates below run through e2e_wait_until
set -u
bin="${1:?usage: terminal_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Where each tile is, one "row column number" line per tile: the numbers 1..15 standing alone
# between the menu bar and the status line (so neither "F10" nor the clock count).
tile_positions() {
  e2e_capture | sed '1d;$d' | awk '{
    line = " " $0 " "
    while (match(line, /[^0-9:][1-9][0-9]?[^0-9:]/)) {
      number = substr(line, RSTART + 1, RLENGTH - 2)
      if (number + 0 <= 15) print NR, RSTART, number
      line = substr(line, 1, RSTART) substr("##", 1, RLENGTH - 2) substr(line, RSTART + RLENGTH - 1)
    }
  }'
}

# The board is there when each of the fifteen tiles shows once, on four rows of which one has
# only three: the fourth place there is the empty cell.
board_shown() {
  local positions numbers rows
  positions="$(tile_positions)"
  numbers="$(awk '{ print $3 }' <<<"$positions" | sort -n | tr '\n' ' ')"
  rows="$(awk '{ count[$1]++ } END { for (r in count) print count[r] }' <<<"$positions" |
    sort -n | tr '\n' ' ')"
  [[ "$numbers" == "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 " && "$rows" == "3 4 4 4 " ]]
}

tiles_moved_from() {
  [[ "$(tile_positions)" != "$1" ]]
}

start_game() {
  e2e_start 80 25 "$bin"
  e2e_check "board shown" e2e_wait_until board_shown
}

# --- The board, and a move ---------------------------------------------------------------------
start_game
screen="$(e2e_capture)"
row0="$(head -n 1 <<<"$screen")"
e2e_check "menu bar shows Spel" grep -q "Spel" <<<"$row0"
e2e_check "menu bar shows Help" grep -q "Help" <<<"$row0"
e2e_expect_eq "on the alternate screen" "$(e2e_format '#{alternate_on}')" 1
e2e_expect_eq "cursor hidden" "$(e2e_format '#{cursor_flag}')" 0
e2e_expect_eq "mouse reporting on" "$(e2e_format '#{mouse_any_flag}')" 1
e2e_expect_eq "SGR mouse reports" "$(e2e_format '#{mouse_sgr_flag}')" 1

# Whatever the shuffle, at least one of the four arrows moves a tile next to the empty cell.
moved=""
for key in Left Right Up Down; do
  before="$(tile_positions)"
  e2e_send "$key"
  if E2E_TIMEOUT=1 e2e_wait_until tiles_moved_from "$before"; then
    moved="$key"
    break
  fi
done
e2e_check "an arrow key moves a tile${moved:+ ($moved)}" test -n "$moved"

# --- Alt+X ends the game normally --------------------------------------------------------------
e2e_send M-x
e2e_expect_eq "Alt+X: exit status" "$(e2e_wait_exit)" 0
e2e_check_restored "Alt+X"

# --- Signals that end the game: the terminal comes back, the status is the signal's ----------
for sig in TERM HUP; do
  start_game
  e2e_signal "$sig"
  e2e_expect_eq "SIG$sig: exit status" "$(e2e_wait_exit)" "$((128 + $(kill -l "$sig")))"
  e2e_check_restored "SIG$sig"
done

# Suspend and continue from a job shell, and Ctrl+Z where no shell can continue the game, are
# in signals_test.sh.

# --- No usable terminal: a message, status 1, and the terminal untouched ----------------------
e2e_start 80 25 env TERM=dumb "$bin"
e2e_expect_eq "TERM=dumb: exit status" "$(e2e_wait_exit)" 1
e2e_check "TERM=dumb: says why" e2e_screen_has "dumb"
e2e_check_restored "TERM=dumb"

e2e_finish
