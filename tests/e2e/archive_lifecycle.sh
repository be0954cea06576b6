#!/usr/bin/env bash
# A new user's first minutes: the application starts with a new archive, which is saved through
# the save panel and quit; the next start reopens it; a link handed to a second start is taken by
# the running application, and no second process stays. The archive is checked with the
# command-line tool.
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_start
export VELLORA_TIME_SCALE=0.2

archive="$HOME/Belege.vlrdoc"

e2e_spawn first "$VELLORA_APP"
first=$E2E_PID
wid=$(e2e_wait_window 'Vellora$')
e2e_save_new_archive "$wid" "$HOME/Belege"
e2e_cli info "$archive" >"$E2E_ARTIFACTS/info-saved.txt" || e2e_fail "the saved archive does not open"
e2e_wait_window '^Belege' >/dev/null

e2e_activate "$wid"
e2e_key ctrl+q
e2e_wait_exit "$first" 30 || e2e_fail "the application ended with an error"
e2e_cli info "$archive" >"$E2E_ARTIFACTS/info-after-quit.txt"
grep -q '^Open marker: *closed$' "$E2E_ARTIFACTS/info-after-quit.txt" ||
    e2e_fail "the archive is still marked as open after quitting"

# The most recent archive reopens.
e2e_spawn second "$VELLORA_APP"
second=$E2E_PID
wid=$(e2e_wait_window '^Belege')

# A later start hands its link over and ends; the running application stays the only one.
e2e_spawn link "$VELLORA_APP" 'vellora://PREFERENCES'
e2e_wait_exit "$E2E_PID" 20 || e2e_fail "the second start did not end cleanly"
[ "$(e2e_pids_of vellora | wc -l)" -eq 1 ] || e2e_fail "more than one application runs: $(e2e_pids_of vellora)"
kill -0 "$second" || e2e_fail "the running application ended"

e2e_activate "$wid"
e2e_key ctrl+q
e2e_wait_exit "$second" 30 || e2e_fail "the application ended with an error"
e2e_log "passed"
