#!/usr/bin/env bash
# Checks the end-to-end harness itself with small X clients, so that a failing application
# test points at the application and not at the harness: a window is found by its title,
# activated, receives typed text and key presses, closes on a key, and a missing window
# fails in time.
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_start

# Typed text and keys reach the activated window: xev prints the key symbols it receives.
e2e_spawn keys xev -event keyboard -name vellora-e2e-keys
keys_pid=$E2E_PID
wid=$(e2e_wait_window '^vellora-e2e-keys$')
e2e_activate "$wid"
e2e_type 'Ab/1'
e2e_key ctrl+s Escape
e2e_wait_until 10 "the window receives the keys" grep -q 'keysym 0xff1b, Escape' "$E2E_ARTIFACTS/keys.log"
[ "$(e2e_pids_of xev)" = "$keys_pid" ] || e2e_fail "the test's own xev is not told apart: $(e2e_pids_of xev)"
received=$(grep -o 'keysym 0x[0-9a-f]*, [A-Za-z0-9_]*' "$E2E_ARTIFACTS/keys.log" | sed 's/.*, //' | tr '\n' ' ')
for expected in A b slash 1 Control_L s Escape; do
    case " $received " in
    *" $expected "*) ;;
    *) e2e_fail "key $expected not received; the window saw: $received" ;;
    esac
done
e2e_stop "$keys_pid"
e2e_wait_no_window '^vellora-e2e-keys$' 10

# A key press closes a dialog and its exit status tells which button the key chose.
e2e_spawn message xmessage -title 'Vellora harness probe' -buttons 'Keep:3,Close:4' -default Close \
    'Return chooses Close'
message_pid=$E2E_PID
wid=$(e2e_wait_window '^Vellora harness probe$')
[ "$(e2e_window_name "$wid")" = 'Vellora harness probe' ] || e2e_fail "wrong window found"
e2e_activate "$wid"
e2e_screenshot dialog
[ -s "$E2E_ARTIFACTS/dialog.png" ] || e2e_fail "no screenshot written"
e2e_key Return
status=0
e2e_wait_exit "$message_pid" 10 || status=$?
[ "$status" -eq 4 ] || e2e_fail "the dialog ended with $status instead of 4 (Close)"
e2e_wait_no_window '^Vellora harness probe$' 10

# Waiting for a window that never comes fails the waiting step, in time.
started=$SECONDS
if (e2e_wait_window '^No such window$' 2) 2>/dev/null; then
    e2e_fail "a missing window was reported as found"
fi
[ $((SECONDS - started)) -le 5 ] || e2e_fail "waiting for a missing window overran its timeout"

e2e_log "harness works"
