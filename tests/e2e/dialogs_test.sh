#!/usr/bin/env bash
# The dialogs on a real terminal: the pause box, the settings dialog and the two help dialogs,
# each opened by key and by mouse and closed in every way it offers, with the board as it was
# afterwards; while one is open, Alt+X and F1 do nothing.
# Usage: dialogs_test.sh BINARY
# shellcheck disable=SC2317  # the predicates below run through e2e_wait_until
set -u
bin="${1:?usage: dialogs_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# open_with HOW: opens a menu item or presses a status key, by keyboard or mouse ('_' in HOW
# stands for a blank).
#   keys:K1,K2...      send-keys names, one after another
#   menu:MENU:ITEM     click MENU on the bar, then ITEM in its box
#   click:TEXT         click TEXT (a status key, say)
open_with() {
  local how="${1//_/ }" menu item key keys
  case "$how" in
    keys:*)
      IFS=, read -r -a keys <<<"${how#keys:}"
      for key in "${keys[@]}"; do e2e_send "$key"; done
      ;;
    menu:*)
      IFS=: read -r _ menu item <<<"$how"
      e2e_click_text "$menu" && e2e_wait_for "│ $item" && e2e_click_text "$item"
      ;;
    click:*)
      e2e_click_text "${how#click:}"
      ;;
  esac
}

# close_with HOW: ends the open dialog ('_' in HOW stands for a blank).
#   key:NAME           a send-keys name (Enter, Escape, k, ...)
#   click:TEXT         click TEXT (a button title)
#   icon               click the close icon [■] at the dialog's top left
close_with() {
  local how="${1//_/ }"
  case "$how" in
    key:*) e2e_send "${how#key:}" ;;
    click:*) e2e_click_text "${how#click:}" ;;
    icon) e2e_click_text "[■]" 1 ;;
  esac
}

# Whether no dialog is open and nothing is pending that opens one: the Help menu opens (which no
# modal dialog would allow, and which comes after whatever was queued before), then closes.
no_dialog_follows() {
  e2e_send M-h
  e2e_wait_for "│ Uitleg  F1" || return 1
  e2e_send Escape
  e2e_wait_until e2e_screen_lacks "│ Uitleg  F1" || return 1
  # Esc may leave the bar active, with Help highlighted; one more Esc leaves it.
  if ! e2e_selected_is 0 ""; then e2e_send Escape; fi
  e2e_wait_until e2e_selected_is 0 ""
}

e2e_start 80 25 "$bin"
e2e_check "board shown" e2e_wait_until e2e_board_shown
desktop="$(e2e_settled_desktop)"

# --- The pause box hides the board; however it closes, the board comes back unchanged --------
pause_cases=(
  "keys:M-p key:Enter"
  "click:Alt+P_Pauze key:Escape"
  "keys:M-p click:OK"
  "click:Alt+P_Pauze icon"
  "menu:Spel:Pauze key:k"
)
for case in "${pause_cases[@]}"; do
  read -r opener closer <<<"$case"
  open_with "$opener"
  if e2e_wait_for "PAUZE"; then
    e2e_pass "pause by $opener: PAUZE shows"
    e2e_check "pause by $opener: the board is hidden" e2e_no_tiles
    e2e_check "pause by $opener: the title is Informatie" e2e_screen_has " Informatie "
    close_with "$closer"
    e2e_check "pause closed by $closer: the board is back unchanged" \
      e2e_wait_until e2e_desktop_is "$desktop"
  else
    e2e_fail "pause by $opener: PAUZE shows"
  fi
done
e2e_check "no move made: the clock still at zero" e2e_status_ends_with "00:00   0"

# --- While a dialog is open Alt+X and F1 do nothing: Esc then closes it, the program runs on --
for opener in keys:M-p keys:F1 "keys:M-s,i"; do
  open_with "$opener"
  e2e_check "$opener: a dialog opens" e2e_wait_for "[■]"
  e2e_send M-x
  e2e_send F1
  e2e_send Escape
  e2e_check "$opener, Alt+X, F1, Esc: the board is back, no other dialog" \
    e2e_wait_until e2e_desktop_is "$desktop"
  e2e_check "$opener, Alt+X: the program runs on" e2e_alive
  e2e_check "$opener, F1: no dialog follows" no_dialog_follows
done

# --- The settings dialog: a 3x3 board and back to 4x4 ----------------------------------------
settings_open() {
  e2e_screen_has "Aantal vakken" && e2e_screen_has " Instelling "
}
open_with "keys:M-s,i"
e2e_check "Alt+S, I: the settings dialog opens" e2e_wait_until settings_open
e2e_check "settings: the Spel menu has closed" e2e_screen_lacks "│ Nieuw spel"
e2e_check "settings: 4x4 marked" e2e_screen_has "(•) 4x4"
e2e_send 3
e2e_check "settings: 3 marks 3x3" e2e_wait_for "(•) 3x3"
e2e_send Enter
e2e_check "3x3, Enter: a 3x3 board" e2e_wait_until e2e_board_shown 3
e2e_check "3x3: a new game, 00:00   0" e2e_status_ends_with "00:00   0"
open_with "menu:Spel:Instelling..."
e2e_check "settings by mouse: the dialog opens" e2e_wait_until settings_open
e2e_check "settings: 3x3 marked" e2e_screen_has "(•) 3x3"
e2e_send 4
e2e_check "settings: 4 marks 4x4" e2e_wait_for "(•) 4x4"
e2e_click_text "OK"
e2e_check "4x4, OK: a 4x4 board" e2e_wait_until e2e_board_shown 4
desktop="$(e2e_settled_desktop)"

# --- Cancelling the settings leaves the board as it was --------------------------------------
cancel_cases=(
  "keys:M-s,i 5 click:Annuleren"
  "keys:M-s,i 3 key:Escape"
  "menu:Spel:Instelling... 5 icon"
  "keys:M-s,i 3 key:a"
)
for case in "${cancel_cases[@]}"; do
  read -r opener size closer <<<"$case"
  open_with "$opener"
  if e2e_wait_until settings_open; then
    e2e_send "$size"
    e2e_check "settings by $opener: $size marks ${size}x$size" e2e_wait_for "(•) ${size}x$size"
    close_with "$closer"
    e2e_check "settings cancelled by $closer: the board is unchanged" \
      e2e_wait_until e2e_desktop_is "$desktop"
  else
    e2e_fail "settings by $opener: the dialog opens"
  fi
done

# --- The help dialogs, each closed by key and by mouse, the board unchanged after -----------
uitleg_open() {
  e2e_screen_has " Uitleg " && e2e_screen_has "Klik een getal naast het lege vak"
}
informatie_open() {
  e2e_screen_has " Informatie " && e2e_screen_has "GETORDE v"
}
help_cases=(
  "keys:F1 uitleg key:Enter"
  "click:F1_Uitleg uitleg key:Escape"
  "keys:F1 uitleg key:k"
  "menu:Help:Uitleg uitleg click:OK"
  "keys:F1 uitleg icon"
  "keys:M-h,i informatie key:Enter"
  "menu:Help:Informatie informatie key:Escape"
  "keys:M-h,i informatie key:k"
  "keys:M-h,i informatie click:OK"
  "menu:Help:Informatie informatie icon"
)
for case in "${help_cases[@]}"; do
  read -r opener dialog closer <<<"$case"
  open_with "$opener"
  if e2e_wait_until "${dialog}_open"; then
    e2e_pass "$opener opens $dialog"
    close_with "$closer"
    e2e_check "$dialog closed by $closer: the board is unchanged" \
      e2e_wait_until e2e_desktop_is "$desktop"
  else
    e2e_fail "$opener opens $dialog"
  fi
done

e2e_send M-x
e2e_expect_eq "Alt+X: exit status" "$(e2e_wait_exit)" 0
e2e_check_restored "Alt+X"
e2e_finish
