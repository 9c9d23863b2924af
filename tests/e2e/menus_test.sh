#!/usr/bin/env bash
# The menu bar on a real terminal: Alt+S and Alt+H open the two menus and Esc closes them, F10
# activates the bar and the arrows walk it, a mouse click chooses "Nieuw spel"; and the play
# clock on the status line runs in real time once a move has been made.
# Usage: menus_test.sh BINARY
# shellcheck disable=SC2317  # the predicates below run through e2e_wait_until
set -u
bin="${1:?usage: menus_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# check_menu_box WHAT ITEM...: the items show inside a box (after its left edge), top to bottom
# in one column (separator lines may come between).
check_menu_box() {
  local what="$1" item pos x y last_x="" last_y=-1 ok=1
  shift
  for item in "$@"; do
    if ! pos="$(e2e_find "│ $item")"; then
      e2e_fail "$what: shows \"$item\""
      ok=0
      continue
    fi
    x="${pos% *}" y="${pos#* }"
    if [[ -n "$last_x" && ("$x" != "$last_x" || "$y" -le "$last_y") ]]; then
      e2e_fail "$what: \"$item\" at ($x, $y) is not below the item before at ($last_x, $last_y)"
      ok=0
    fi
    last_x="$x" last_y="$y"
  done
  ((ok)) && e2e_pass "$what: shows $* in one column, in order"
}

# After Esc has closed a menu box the bar may stay active (Esc steps back one level); one more
# Esc then leaves it. Either way the bar ends up inactive with nothing highlighted.
leave_bar() {
  if ! e2e_selected_is 0 ""; then e2e_send Escape; fi
  e2e_wait_until e2e_selected_is 0 ""
}

spel_items=("Nieuw spel" "Beginstand" "Pauze      Alt+P" "Instelling..." "Afsluiten  Alt+X")
help_items=("Uitleg  F1" "Informatie")

e2e_start 80 25 "$bin"
e2e_check "board shown" e2e_wait_until e2e_board_shown
desktop="$(e2e_settled_desktop)"
e2e_expect_eq "nothing selected on the bar at first" "$(e2e_selected_text 0)" ""

# --- Alt+S and Alt+H open their menus, Esc closes them and the desktop comes back ------------
e2e_send M-s
e2e_check "Alt+S opens the Spel menu" e2e_wait_for "│ Nieuw spel"
check_menu_box "Spel menu" "${spel_items[@]}"
e2e_expect_eq "Spel highlighted on the bar" "$(e2e_selected_text 0)" " Spel "
e2e_send Escape
e2e_check "Esc closes the Spel menu, the desktop is as before" \
  e2e_wait_until e2e_desktop_is "$desktop"
e2e_check "Esc leaves the bar" leave_bar

e2e_send M-h
e2e_check "Alt+H opens the Help menu" e2e_wait_for "│ Uitleg  F1"
check_menu_box "Help menu" "${help_items[@]}"
e2e_check "Help menu: no Spel items" e2e_screen_lacks "│ Nieuw spel"
e2e_send Escape
e2e_check "Esc closes the Help menu, the desktop is as before" \
  e2e_wait_until e2e_desktop_is "$desktop"
e2e_check "Esc leaves the bar" leave_bar

# --- F10 activates the bar; Down or Enter opens; Right moves on -------------------------------
for opener in Down Enter; do
  e2e_send F10
  e2e_check "F10: Spel highlighted" e2e_wait_until e2e_selected_is 0 " Spel "
  e2e_check "F10: no menu open yet" e2e_screen_lacks "│ Nieuw spel"
  e2e_send "$opener"
  e2e_check "F10, $opener: the Spel menu opens" e2e_wait_for "│ Nieuw spel"
  check_menu_box "F10, $opener: Spel menu" "${spel_items[@]}"
  e2e_send Right
  e2e_check "Right: the Extra menu opens" e2e_wait_for "│ Zet terug"
  e2e_check "Right: the Spel menu closed" e2e_screen_lacks "│ Nieuw spel"
  e2e_expect_eq "Right: Extra highlighted" "$(e2e_selected_text 0)" " Extra "
  e2e_send Right
  e2e_check "Right again: the Help menu opens" e2e_wait_for "│ Uitleg  F1"
  e2e_check "Right again: the Extra menu closed" e2e_screen_lacks "│ Zet terug"
  e2e_expect_eq "Right again: Help highlighted" "$(e2e_selected_text 0)" " Help "
  e2e_send Escape
  e2e_check "Esc closes the Help menu" e2e_wait_until e2e_screen_lacks "│ Uitleg  F1"
  e2e_check "Esc leaves the bar" leave_bar
  e2e_check "the desktop is as before" e2e_wait_until e2e_desktop_is "$desktop"
done

# --- A move starts the clock, which then runs in real time ------------------------------------
moved="$(e2e_move)"
e2e_check "an arrow key moves a tile${moved:+ ($moved)}" test -n "$moved"
start_ms="$(date +%s%3N)"
e2e_check "the move is counted" e2e_status_ends_with " 1"
# The clock counts whole seconds of the time of day, so at any moment it shows the seconds since
# the move, give or take one. The status line is read for five seconds and every reading must
# agree with the time passed; the slack allows for polling and a slow (sanitized) build. A
# machine that stalls the test or the program for a second only leaves fewer readings: waiting
# for each second in turn to show failed when one was missed.
slack=500
readings=()
agree=yes
last=-1
while (($(date +%s%3N) - start_ms < 5000)); do
  before=$(($(date +%s%3N) - start_ms))
  line="$(e2e_status_line)"
  after=$(($(date +%s%3N) - start_ms))
  if [[ "$line" =~ ([0-9][0-9]):([0-9][0-9])\ +1$ ]]; then
    shown=$((10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}))
    readings+=("$shown@$before")
    if ((shown * 1000 < before - 1000 - slack || shown * 1000 > after + 1000 + slack ||
      shown < last)); then
      agree=no
    fi
    last=$shown
  fi
  sleep 0.05
done
e2e_log "the clock read (seconds@ms after the move): ${readings[*]}"
e2e_check "the clock runs with the time passed" test "$agree" = yes
e2e_check "the clock reached 00:04 within 5 s" test "$last" -ge 4

# --- "Nieuw spel" by mouse: a fresh board, count and clock back to zero ----------------------
desktop="$(e2e_settled_desktop)"
e2e_click_text Spel
e2e_check "a click on Spel opens its menu" e2e_wait_for "│ Nieuw spel"
e2e_click_text "Nieuw spel"
e2e_check "a click on Nieuw spel closes the menu" e2e_wait_until e2e_screen_lacks "│ Nieuw spel"
e2e_check "new game: the status shows 00:00   0" e2e_wait_until e2e_status_ends_with "00:00   0"
e2e_check "new game: a full board" e2e_wait_until e2e_board_shown
e2e_check "new game: another arrangement" test "$(e2e_desktop)" != "$desktop"

e2e_send M-x
e2e_expect_eq "Alt+X: exit status" "$(e2e_wait_exit)" 0
e2e_check_restored "Alt+X"
e2e_finish
