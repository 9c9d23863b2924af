#!/usr/bin/env bash
# Signals from the terminal and from outside, with a real interactive shell around the game:
# Ctrl+C and Ctrl+\ end it, Ctrl+Z suspends it to the shell and fg brings it back as it was,
# and the crash signals end it; each time the terminal is given back first (normal screen,
# cursor shown, mouse off, the shell's terminal modes). Usage: signals_test.sh BINARY
# shellcheck disable=SC2317  # the predicates below run through e2e_wait_until
set -u
bin="${1:?usage: signals_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

e2e_start_shell 80 25
e2e_shell "stty -g >$E2E_DIR/stty.before"

# Starts the game as the shell's foreground job and waits for its board.
launch() {
  e2e_shell_launch "$bin"
  e2e_wait_until e2e_board_shown
}

# The play time in the status line, in seconds ("mm:ss" or "h:mm:ss" before the move count).
shown_seconds() {
  local t
  t="$(e2e_status_line | grep -oE '[0-9]+(:[0-9]{2}){1,2} +[0-9]+ *$' | awk '{print $1}')"
  [[ -n "$t" ]] || return 1
  awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }' <<<"$t"
}

# check_after WHAT: the terminal as the shell had it, read at the shell's prompt.
check_after() {
  rm -f "$E2E_DIR/stty.after"
  e2e_shell "stty -g >$E2E_DIR/stty.after"
  e2e_check_restored "$1"
}

# --- Ctrl+C and Ctrl+\ end the game with the signal's status --------------------------------
keys=("C-c INT" 'C-\ QUIT')
for case in "${keys[@]}"; do
  read -r key sig <<<"$case"
  launch
  e2e_expect_eq "$key: the game has the alternate screen" "$(e2e_format '#{alternate_on}')" 1
  e2e_send "$key"
  e2e_expect_eq "$key: exit status" "$(e2e_shell_status)" "$((128 + $(kill -l "$sig")))"
  check_after "$key"
done

# --- Ctrl+Z gives the terminal to the shell; fg brings the same game back, fully drawn -------
launch
moved="$(e2e_move)"
e2e_check "a move${moved:+ ($moved)}" test -n "$moved"
e2e_check "the move is counted" e2e_status_ends_with "   1"
desktop="$(e2e_settled_desktop)"
played_before="$(shown_seconds)"
e2e_send C-z
e2e_check "Ctrl+Z: the game stops" e2e_wait_until e2e_stopped
stopped_at=$SECONDS
e2e_check "Ctrl+Z: the shell reports the stopped job" e2e_wait_for "Stopped"
e2e_check "Ctrl+Z: the shell prompts again" e2e_wait_until e2e_screen_has_line 'e2e$'
check_after "Ctrl+Z"
# Long enough that play time counting the stop would show it.
sleep $((stopped_at + 4 - SECONDS > 0 ? stopped_at + 4 - SECONDS : 0))
e2e_check "Ctrl+Z: the game is still stopped" e2e_stopped

e2e_send -l fg
e2e_send Enter
e2e_check "fg: the game has the alternate screen again" \
  e2e_wait_until e2e_format_is '#{alternate_on}' 1
e2e_check "fg: the same board, drawn in full" e2e_wait_until e2e_desktop_is "$desktop"
e2e_check "fg: the same move count" e2e_status_ends_with "   1"
played_after="$(shown_seconds)"
e2e_check "fg: the time stopped does not count as play ($played_before s, then $played_after s)" \
  test -n "$played_before" -a -n "$played_after" -a "${played_after:-99}" -le $((${played_before:-0} + 2))
e2e_expect_eq "fg: mouse reporting on again" "$(e2e_format '#{mouse_any_flag}')" 1
e2e_expect_eq "fg: cursor hidden again" "$(e2e_format '#{cursor_flag}')" 0
# Keys reach the game again: the arrow opposite to the first move takes the tile back.
declare -A opposite=([Left]=Right [Right]=Left [Up]=Down [Down]=Up)
if [[ -n "$moved" ]]; then
  e2e_send "${opposite[$moved]}"
  e2e_check "fg: keys move tiles again" e2e_wait_until e2e_status_ends_with "   2"
fi
e2e_send M-x
e2e_expect_eq "after fg, Alt+X: exit status" "$(e2e_shell_status)" 0
check_after "after fg, Alt+X"

# --- Ctrl+Z keeps the game: a move made just before is in the file while the game is stopped --
e2e_shell_launch "$bin" --new
e2e_wait_until e2e_board_shown
e2e_move >/dev/null
e2e_send C-z
e2e_check "Ctrl+Z after a move: the game stops" e2e_wait_until e2e_stopped
e2e_check "Ctrl+Z after a move: the move is kept" grep -qx 'moves 1' "$XDG_STATE_HOME/getorde/game"
e2e_send -l fg
e2e_send Enter
e2e_wait_until e2e_format_is '#{alternate_on}' 1
e2e_send M-x
e2e_expect_eq "Ctrl+Z, fg, Alt+X: exit status" "$(e2e_shell_status)" 0

# --- Crash signals sent from outside: the terminal comes back before the game dies ----------
for sig in SEGV ABRT BUS FPE ILL; do
  launch
  e2e_signal "$sig"
  e2e_expect_eq "SIG$sig: exit status" "$(e2e_shell_status)" "$((128 + $(kill -l "$sig")))"
  check_after "SIG$sig"
done

# --- With no shell to continue it, Ctrl+Z must not leave the game stopped ------------------
# As when a terminal window or ssh runs the game directly: its process group is orphaned (no
# member has a parent in the session outside the group), nothing could ever continue it, and
# such a group must not stop on SIGTSTP. The run script of e2e_start makes just such a group.
e2e_start 80 25 "$bin"
e2e_check "orphaned: board shown" e2e_wait_until e2e_board_shown
desktop="$(e2e_settled_desktop)"
e2e_send C-z
if E2E_TIMEOUT=3 e2e_sync; then
  e2e_pass "orphaned, Ctrl+Z: the game still answers keys"
  e2e_check "orphaned, Ctrl+Z: the game on the alternate screen" \
    e2e_format_is '#{alternate_on}' 1
  e2e_check "orphaned, Ctrl+Z: the board drawn as before" e2e_wait_until e2e_desktop_is "$desktop"
  e2e_send M-x
  e2e_expect_eq "orphaned, Alt+X: exit status" "$(e2e_wait_exit)" 0
  e2e_check_restored "orphaned, Alt+X"
else
  e2e_fail "orphaned, Ctrl+Z: the game still answers keys (its state: $(e2e_proc_state))"
fi

e2e_finish
