#!/usr/bin/env bash
# Outside a UTF-8 locale the game draws with ASCII only: frames of '+', '-', '=' and '|', no
# byte above 0x7F on the screen; in a UTF-8 locale it draws the line characters.
# Usage: ascii_test.sh BINARY
# shellcheck disable=SC2317  # the predicates below run through e2e_wait_until
set -u
bin="${1:?usage: ascii_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Whether the screen holds only ASCII.
screen_is_ascii() {
  ! e2e_capture | LC_ALL=C grep -q '[^ -~]'
}

# The game window's frame in ASCII: corners '+', a top and bottom edge of one line character,
# and every row between with a '|' at either end. $1 is the edge character ('=' while the window
# is active, '-' while a dialog or menu is in front of it).
ascii_frame() {
  local edge="$1" screen rows top bottom
  screen="$(e2e_capture)"
  rows="$(wc -l <<<"$screen")"
  top="$(sed -n 2p <<<"$screen")"
  bottom="$(sed -n "$((rows - 1))p" <<<"$screen")"
  [[ "$top" =~ ^\+[=-]+\+$ && "$bottom" =~ ^\+"$edge"+\+$ ]] || return 1
  [[ "$top" == *"$edge$edge$edge"* ]] || return 1
  # Every row of the desktop between the frame's edges begins and ends with '|' (where no
  # dialog covers it: all rows, while none is open).
  ! sed -n "3,$((rows - 2))p" <<<"$screen" | grep -qv '^|.*|$'
}

# Each case: an env(1) setting (words joined by ','), and "ascii" or "utf8".
cases=(
  "-u,LC_ALL,LANG=C ascii"
  "LC_ALL=C ascii"
  "LC_ALL=POSIX ascii"
  "LANG=C.UTF-8,LC_ALL=C ascii"
  "-u,LC_ALL,LANG=C.UTF-8,LC_CTYPE=C ascii"
  "-u,LC_ALL,LANG=C.UTF-8 utf8"
  "-u,LC_ALL,-u,LANG,LC_CTYPE=C.UTF-8 utf8"
)
for case in "${cases[@]}"; do
  read -r setting want <<<"$case"
  IFS=, read -r -a env_args <<<"$setting"
  what="env ${env_args[*]}"
  e2e_start 80 25 env "${env_args[@]}" "$bin"
  if ! e2e_wait_until e2e_board_shown; then
    e2e_fail "$what: board shown"
    continue
  fi
  if [[ "$want" == ascii ]]; then
    e2e_check "$what: only ASCII on the screen" screen_is_ascii
    e2e_check "$what: the window frame in ASCII" ascii_frame "="
    e2e_send M-s
    e2e_check "$what: the Spel menu opens" e2e_wait_for "| Nieuw spel"
    e2e_check "$what: the menu box in ASCII" e2e_screen_has "+------------------+"
    e2e_check "$what: menu open, only ASCII" screen_is_ascii
    e2e_send i
    e2e_check "$what: the settings dialog opens" e2e_wait_for "Aantal vakken"
    e2e_check "$what: the radio mark and close icon in ASCII" \
      eval 'e2e_screen_has "(*) 4x4" && e2e_screen_has "[#]"'
    e2e_check "$what: dialog open, only ASCII" screen_is_ascii
    e2e_send Escape
    e2e_check "$what: the dialog closes, the frame is back" e2e_wait_until ascii_frame "="
  else
    e2e_check "$what: line characters" e2e_screen_has "╔══"
    e2e_check "$what: no ASCII frame" e2e_screen_lacks "+==="
  fi
  e2e_send M-x
  e2e_expect_eq "$what: Alt+X: exit status" "$(e2e_wait_exit)" 0
  e2e_check_restored "$what"
done

e2e_finish
