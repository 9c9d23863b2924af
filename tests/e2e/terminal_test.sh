#!/usr/bin/env bash
# The game on a real terminal: the board shows, keys move tiles, and whichever way the game ends
# (Alt+X, SIGTERM, SIGHUP) the terminal is given back as it was. Usage: terminal_test.sh BINARY
# shellcheck disable=SC2317  # the predicates below run through e2e_wait_until
set -u
bin="${1:?usage: terminal_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

tiles_moved_from() {
  [[ "$(e2e_tiles)" != "$1" ]]
}

start_game() {
  e2e_start 80 25 "$bin"
  e2e_check "board shown" e2e_wait_until e2e_board_shown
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
  before="$(e2e_tiles)"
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
