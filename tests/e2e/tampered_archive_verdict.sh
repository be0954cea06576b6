#!/usr/bin/env bash
# An archive whose one stored file was changed behind the program's back: the archive
# information verifies it when it opens, says on screen that the archive is damaged, and the
# integrity log on disk names the changed file. The verdict on screen is read back from a
# picture of the screen by text recognition.
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_start
export VELLORA_TIME_SCALE=0.2

archive="$HOME/Belege.vlrdoc"
e2e_cli new "$archive" --title Belege >/dev/null
e2e_cli group add "$archive" Auto >/dev/null
printf 'Quittung Tankstelle 42,00 EUR\n' >"$HOME/quittung.txt"
e2e_cli import "$archive" "$HOME/quittung.txt" --group Auto --title Quittung >/dev/null
entry=$(find "$archive/Files" -type f -name quittung | head -n 1)
[ -n "$entry" ] || e2e_fail "the archived file is not in the package"
printf 'changed outside\n' >"$entry"
if e2e_cli verify "$archive" >/dev/null 2>&1; then
    e2e_fail "the command-line check finds the changed archive intact"
fi

log="$HOME/Documents/Vellora_Integrity_Log.txt"
rm -f "$log"
e2e_spawn app "$VELLORA_APP" "$archive"
app=$E2E_PID
wid=$(e2e_wait_window '^Belege')
e2e_activate "$wid"
# The archive commands wait for the main view, after the welcome phase.
sleep 3
e2e_key ctrl+i
e2e_wait_until 30 "the integrity log is written" test -s "$log"
grep -q "${entry#"$archive"/}" "$log" || e2e_fail "the integrity log does not name the changed file: $(cat "$log")"

# The verdict as the popover shows it.
verdict_seen() {
    e2e_screenshot verdict
    convert "$E2E_ARTIFACTS/verdict.png" -resize 200% "$E2E_ARTIFACTS/verdict-large.png"
    tesseract "$E2E_ARTIFACTS/verdict-large.png" - 2>/dev/null | tr '\n' ' ' | grep -q 'Archive damaged'
}
e2e_wait_until 20 "the verdict 'Archive damaged' is on screen" verdict_seen

e2e_key Escape
e2e_activate "$wid"
e2e_key ctrl+q
e2e_wait_exit "$app" 30 || e2e_fail "the application ended with an error"
e2e_log "passed"
