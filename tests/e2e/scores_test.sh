#!/usr/bin/env bash
# The best times on a real terminal: a 3x3 board solved in the real binary (read from the screen
# and solved by a breadth-first search here) becomes a record that `getorde --scores` lists; a
# scores file replaced by garbage is left alone by --scores, and the game moves it aside, says
# where it went, and plays on. Usage: scores_test.sh BINARY
# shellcheck disable=SC2317  # the predicates below run through e2e_wait_until
set -u
bin="${1:?usage: scores_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

data="$E2E_DIR/d"
scores="$data/getorde/scores"

# The 3x3 board on the screen as nine values row by row, 0 for the empty cell: each digit 1 to 8
# stands alone on the desktop, and the tiles of a row (a column) share the digit's row (column).
read_board3() {
  local LC_ALL=C.UTF-8
  local line x y=0 ch cells=() ys xs
  while IFS= read -r line; do
    for ((x = 0; x < ${#line}; x++)); do
      ch="${line:x:1}"
      [[ "$ch" == [1-8] ]] && cells+=("$y $x $ch")
    done
    y=$((y + 1))
  done < <(e2e_desktop)
  ((${#cells[@]} == 8)) || return 1
  ys="$(printf '%s\n' "${cells[@]}" | awk '{ print $1 }' | sort -nu | tr '\n' ' ')"
  xs="$(printf '%s\n' "${cells[@]}" | awk '{ print $2 }' | sort -nu | tr '\n' ' ')"
  printf '%s\n' "${cells[@]}" | awk -v ys="$ys" -v xs="$xs" '
    BEGIN {
      if (split(ys, y, " ") != 3 || split(xs, x, " ") != 3) exit 1
      for (i = 1; i <= 3; i++) { row[y[i]] = i - 1; col[x[i]] = i - 1 }
      for (i = 0; i < 9; i++) cell[i] = 0
    }
    { cell[row[$1] * 3 + col[$2]] = $3 }
    END { for (i = 0; i < 9; i++) printf "%s", cell[i]; print "" }'
}

# solve3 BOARD: the arrow keys that order BOARD (nine digits), shortest first. A key moves the
# tile next to the empty cell, so the empty cell goes the other way: Left takes it right.
solve3() {
  awk -v start="$1" '
    function swap(s, i, j,   a, b) {
      a = substr(s, i + 1, 1); b = substr(s, j + 1, 1)
      s = substr(s, 1, i) b substr(s, i + 2)
      return substr(s, 1, j) a substr(s, j + 2)
    }
    BEGIN {
      goal = "123456780"
      dr[0] = 0; dc[0] = 1; name[0] = "Left"
      dr[1] = 0; dc[1] = -1; name[1] = "Right"
      dr[2] = 1; dc[2] = 0; name[2] = "Up"
      dr[3] = -1; dc[3] = 0; name[3] = "Down"
      queue[0] = start; head = 0; tail = 1; seen[start] = 1
      while (head < tail) {
        cur = queue[head++]
        if (cur == goal) break
        h = index(cur, "0") - 1
        for (d = 0; d < 4; d++) {
          r = int(h / 3) + dr[d]; c = h % 3 + dc[d]
          if (r < 0 || r > 2 || c < 0 || c > 2) continue
          next_ = swap(cur, h, r * 3 + c)
          if (next_ in seen) continue
          seen[next_] = 1; prev[next_] = cur; key[next_] = name[d]; queue[tail++] = next_
        }
      }
      if (!(goal in seen)) exit 1
      out = ""
      for (at = goal; at != start; at = prev[at]) out = key[at] (out == "" ? "" : " ") out
      print out
    }'
}

# Starts the game on $data, with a 3x3 board.
start_3x3() {
  e2e_start 80 25 env XDG_DATA_HOME="$data" "$bin"
  e2e_wait_until e2e_board_shown || return 1
  e2e_send M-s i
  e2e_wait_for "Aantal vakken" || return 1
  e2e_send 3 Enter
  e2e_wait_until e2e_board_shown 3
}

# Solves the board on the screen and answers the prompt; sets $solved_in to the number of moves.
solve_on_screen() {
  local board keys
  board="$(read_board3)" || return 1
  keys="$(solve3 "$board")" || return 1
  solved_in="$(wc -w <<<"$keys")"
  # shellcheck disable=SC2086  # one key name per word
  e2e_send $keys
  e2e_wait_for "Goed zo !" && e2e_screen_has "Andere beginstand ?"
}

scores_lists() {
  XDG_DATA_HOME="$data" "$bin" --scores >"$E2E_DIR/out" 2>"$E2E_DIR/err"
}

# --- A solved game is a record -------------------------------------------------------------------
e2e_check "a 3x3 board" start_3x3
e2e_check "the board solved from the screen" solve_on_screen
e2e_send Enter # "Ja": a new game, then the news
e2e_check "a record is told" e2e_wait_for "Nieuw record !"
e2e_check "the record names the board and the moves" e2e_screen_has "3x3 in 00:0"
e2e_check "... with $solved_in moves" e2e_screen_has "met $solved_in stap"
e2e_send Enter
e2e_check "the news closes" e2e_wait_until e2e_screen_lacks "Nieuw record !"
e2e_send M-x
e2e_expect_eq "Alt+X after the record: exit status" "$(e2e_wait_exit)" 0

e2e_check "the scores file is made" test -f "$scores"
e2e_expect_eq "the file begins with its version" "$(head -n 1 "$scores")" "getorde-scores 1"
e2e_expect_eq "... and ends with its end line" "$(tail -n 1 "$scores")" "end"
scores_lists
e2e_expect_eq "--scores: exit status" "$?" 0
e2e_expect_eq "--scores: one line" "$(wc -l <"$E2E_DIR/out")" 1
e2e_check "--scores: the 3x3 record" grep -qE \
  "^3x3  1 +00:0[0-9] +$solved_in stappen  $(date +%Y-%m-%d)\$" "$E2E_DIR/out"
e2e_check "--scores: stderr empty" test ! -s "$E2E_DIR/err"

XDG_DATA_HOME="$data" "$bin" --scores extra >/dev/null 2>&1
e2e_expect_eq "--scores with another argument: exit status" "$?" 2

# --- Garbage in the scores file ------------------------------------------------------------------
head -c 500 /dev/urandom >"$scores"
cp "$scores" "$E2E_DIR/garbage"
scores_lists
e2e_expect_eq "--scores on garbage: exit status" "$?" 1
e2e_check "--scores on garbage: names the file" grep -qF "$scores" "$E2E_DIR/err"
e2e_check "--scores on garbage: prints no entry" test ! -s "$E2E_DIR/out"
e2e_check "--scores leaves the garbage where it is" cmp -s "$scores" "$E2E_DIR/garbage"

e2e_start 80 25 env XDG_DATA_HOME="$data" "$bin"
e2e_check "the game says the file was unreadable" e2e_wait_for "onleesbaar"
aside="$(find "$data/getorde" -name 'scores.broken-*')"
e2e_expect_eq "one file kept aside" "$(wc -l <<<"$aside")" 1
e2e_check "the garbage kept aside whole" cmp -s "$aside" "$E2E_DIR/garbage"
e2e_check "the new name is on the screen" e2e_screen_has "$aside"
e2e_check "the old name is free" test ! -e "$scores"
e2e_send Enter
e2e_check "the game plays: the remembered 3x3 board" e2e_wait_until e2e_board_shown 3
e2e_check "a tile moves" eval "e2e_move >/dev/null"
e2e_send M-s i
e2e_wait_for "Aantal vakken"
e2e_send 3 Enter
# The size is the one kept: a new game, so that the move made above does not count.
e2e_send M-s n
e2e_wait_until e2e_board_shown 3
e2e_check "solved again" solve_on_screen
e2e_send Enter
e2e_check "a record in the fresh table" e2e_wait_for "plaats 1 van de beste tijden."
e2e_check "not told twice about the old file" e2e_screen_lacks "onleesbaar"
e2e_send Enter
e2e_send M-x
e2e_expect_eq "Alt+X: exit status" "$(e2e_wait_exit)" 0
scores_lists
e2e_expect_eq "--scores on the fresh table: exit status" "$?" 0
e2e_check "--scores: the new record alone" grep -qE "^3x3  1 +00:0[0-9] +$solved_in stappen" \
  "$E2E_DIR/out"
e2e_expect_eq "--scores: one line again" "$(wc -l <"$E2E_DIR/out")" 1
e2e_check "the kept-aside file untouched" cmp -s "$aside" "$E2E_DIR/garbage"

e2e_finish
