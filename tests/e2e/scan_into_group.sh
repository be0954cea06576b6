#!/usr/bin/env bash
# A scan from the window: an archive with one group, the scanner window from the Documents menu,
# SANE's test backend as the only scanner, Scan, then the record's sheet closed. The command-line
# tool checks that the group holds the scanned PDF and pdfinfo that it is a one-page PDF of the
# scanned area; the scan's temporary file is gone once archived.
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_start
export VELLORA_TIME_SCALE=0.2

# The only scanner is the test backend: one flatbed device, a small white colour page.
export SANE_CONFIG_DIR="$E2E_WORK/sane"
mkdir -p "$SANE_CONFIG_DIR"
echo test >"$SANE_CONFIG_DIR/dll.conf"
printf '%s\n' 'number_of_devices 1' 'mode Color' 'depth 8' 'resolution 75.0' \
    'test-picture "Solid white"' 'br_x 80.0' 'br_y 100.0' >"$SANE_CONFIG_DIR/test.conf"

archive="$HOME/Scans.vlrdoc"
e2e_spawn app "$VELLORA_APP"
app=$E2E_PID
wid=$(e2e_wait_window 'Vellora$')
e2e_save_new_archive "$wid" "$HOME/Scans"
wid=$(e2e_wait_window '^Scans')
e2e_activate "$wid"
e2e_key Return

e2e_new_group "$wid" "Eingescannt"

# Documents › Scan Document is the menu's third entry.
e2e_activate "$wid"
e2e_key alt+d
sleep 0.5
e2e_key Down
e2e_key Down
e2e_key Return
scanner=$(e2e_wait_window '^Scanner')
e2e_activate "$scanner"
# The device search runs in the background; Scan is the default button once a device is open.
sleep 3
e2e_screenshot scanner
e2e_activate "$scanner"
e2e_key Return
sheet=$(e2e_wait_window '^Document$')
sleep 0.5
e2e_activate "$sheet"
e2e_key Return
e2e_wait_no_window '^Document$' 10
e2e_wait_until 20 "the scan's temporary file is removed" \
    bash -c "[ -z \"\$(find '$HOME/Pictures' -name '*.pdf' 2>/dev/null)\" ]"

e2e_activate "$wid"
e2e_key ctrl+q
e2e_wait_exit "$app" 30 || e2e_fail "the application ended with an error"

e2e_cli dump "$archive" >"$E2E_ARTIFACTS/dump.json" || e2e_fail "the archive does not dump"
record=$(python3 - "$E2E_ARTIFACTS/dump.json" <<'PY'
import json, sys
container = json.load(open(sys.argv[1]))["companyData"]["archive"]["container"]
groups = [g for g in container["groups"] if g["groupTitle"] == "Eingescannt"]
assert len(groups) == 1, "one group"
records = groups[0]["documents"]
assert len(records) == 1, records
print(records[0]["uniqueID"])
PY
) || e2e_fail "the scanned record is missing (see dump.json)"
e2e_cli copy-out "$archive" "$record" "$E2E_ARTIFACTS/scan.pdf" || e2e_fail "the scanned file does not copy out"
pdfinfo "$E2E_ARTIFACTS/scan.pdf" >"$E2E_ARTIFACTS/pdfinfo.txt" || e2e_fail "the scanned file is no PDF"
grep -q '^Pages: *1$' "$E2E_ARTIFACTS/pdfinfo.txt" || e2e_fail "the scan is not one page"
e2e_log "passed"
