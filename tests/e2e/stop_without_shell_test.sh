#!/usr/bin/env bash
# The game as the first process of its terminal, as with `tmux new-session getorde` or
# `ssh -t host getorde`: no shell could continue it, so Ctrl+Z must not stop it, and a flood of
# Ctrl+S right after Ctrl+Z must not freeze its output. Thirty short runs, each checking that the
# game still answers and ends normally. Usage: stop_without_shell_test.sh BINARY
set -u
bin="${1:?usage: stop_without_shell_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Starts the game itself as the pane's process, the leader of the pane's session.
start_leader() {
  e2e_stop
  rm -f "$E2E_DIR/pid"
  e2e_tmux new-session -d -s e2e -x 80 -y 25 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 "$bin"
  e2e_format '#{pane_pid}' >"$E2E_DIR/pid"
}

# Whether the pane's terminal is still in the game's raw modes.
pane_is_raw() {
  local modes
  modes="$(stty -a -F "$(e2e_format '#{pane_tty}')" 2>/dev/null)" || return 1
  [[ "$modes" == *"-icanon"* && "$modes" == *"-ixon"* ]]
}

# Whether the game has ended: its process gone and the pane dead. tmux does not always learn the
# exit status of a pane's first process; when it does, it must be 0.
ended_normally() {
  local status
  e2e_wait_until e2e_gone && e2e_wait_until e2e_format_is '#{pane_dead}' 1 || return 1
  status="$(e2e_format '#{pane_dead_status}')"
  [[ -z "$status" || "$status" == 0 ]]
}

runs=30
answered=0
for ((run = 1; run <= runs; run++)); do
  start_leader
  if ! e2e_wait_until e2e_board_shown; then
    e2e_fail "run $run: board shown"
    continue
  fi
  e2e_send C-z
  for ((i = 0; i < 20; i++)); do e2e_send C-s C-s C-s C-s C-s; done
  if ! E2E_TIMEOUT=3 e2e_sync; then
    e2e_fail "run $run: the game still answers after Ctrl+Z and Ctrl+S (its state: $(e2e_proc_state))"
    continue
  fi
  if ((run == 1)); then
    e2e_check "Ctrl+Z left the terminal in raw mode" pane_is_raw
    e2e_check "the game on the alternate screen" e2e_format_is '#{alternate_on}' 1
  fi
  e2e_send M-x
  if ended_normally; then
    answered=$((answered + 1))
  else
    e2e_fail "run $run: Alt+X ends the game with status 0"
  fi
done
e2e_expect_eq "runs in which the game answered and ended normally" "$answered" "$runs"

e2e_finish
