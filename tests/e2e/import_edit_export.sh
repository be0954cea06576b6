#!/usr/bin/env bash
# A day's work by keyboard: a new archive is saved, a group is made from the menu and named, a
# PDF is archived through the open panel and given a title and a voucher number, a batch of
# three files follows, and the group is exported to a folder. The command-line tool and
# pdftotext check what came out: the records with their voucher numbers, an audit entry of
# kind "created" for each, the exported copies byte for byte, and the summary PDF.
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_start
export VELLORA_TIME_SCALE=0.2

fixtures="$(cd "$(dirname "${BASH_SOURCE[0]}")/../fixtures" && pwd)"
in="$HOME/Eingang"
mkdir -p "$in/Stapel"
cp "$fixtures/text/sample.pdf" "$in/Werkstatt.pdf"
cp "$fixtures/preview/two-pages.pdf" "$in/Stapel/Auszug.pdf"
cp "$fixtures/preview/picture.png" "$in/Stapel/Foto.png"
cp "$fixtures/preview/note.txt" "$in/Stapel/Notiz.txt"
archive="$HOME/Belege.vlrdoc"
export_folder="$HOME/Ausgang"

e2e_spawn app "$VELLORA_APP"
app=$E2E_PID
wid=$(e2e_wait_window 'Vellora$')
e2e_save_new_archive "$wid" "$HOME/Belege"
wid=$(e2e_wait_window '^Belege')

# The first set-up: the archive's title, then Return on "Start Archiving".
e2e_activate "$wid"
e2e_key ctrl+a
e2e_type "Werkstattbelege"
e2e_key Return

e2e_new_group "$wid" "Werkstatt 2026"

# One file through the open panel; its sheet opens with the title field in focus.
e2e_activate "$wid"
e2e_key ctrl+shift+n
panel=$(e2e_wait_window '^Select File$')
e2e_activate "$panel"
e2e_type "$in/Werkstatt.pdf"
e2e_key Return
sheet=$(e2e_wait_window '^Document$')
sleep 0.5
e2e_activate "$sheet"
e2e_key ctrl+a
e2e_type "Inspektion Transporter"
e2e_key Tab
e2e_key ctrl+a
e2e_type "WS-4711"
e2e_key Return
e2e_wait_no_window '^Document$' 10

# A batch of three files: the panel goes to their folder, then takes all three names.
e2e_activate "$wid"
e2e_key ctrl+shift+b
panel=$(e2e_wait_window '^Select File$')
e2e_activate "$panel"
e2e_type "$in/Stapel/"
e2e_key Return
sleep 0.5
e2e_type '"Auszug.pdf" "Foto.png" "Notiz.txt"'
e2e_key Return
sheet=$(e2e_wait_window 'New Documents$')
sleep 0.5
e2e_activate "$sheet"
e2e_type "Stapel Mai"
e2e_key Return
e2e_wait_no_window 'New Documents$' 10

# The group goes out as a folder of copies with its summary.
e2e_activate "$wid"
e2e_key ctrl+e
panel=$(e2e_wait_window '^Export Group$')
e2e_activate "$panel"
e2e_key ctrl+a
e2e_type "$export_folder"
e2e_key Return
e2e_wait_until 30 "the export is written" bash -c "ls '$export_folder'/*.pdf >/dev/null 2>&1 && [ \$(ls '$export_folder' | wc -l) -ge 5 ]"

e2e_activate "$wid"
e2e_key ctrl+q
e2e_wait_exit "$app" 30 || e2e_fail "the application ended with an error"

e2e_cli ls "$archive" >"$E2E_ARTIFACTS/ls.txt" || e2e_fail "the archive does not list"
e2e_cli dump "$archive" >"$E2E_ARTIFACTS/dump.json" || e2e_fail "the archive does not dump"
ls -l "$export_folder" >"$E2E_ARTIFACTS/export.txt"
grep -q 'Werkstatt 2026' "$E2E_ARTIFACTS/ls.txt" || e2e_fail "the group is missing"
grep -q 'Inspektion Transporter' "$E2E_ARTIFACTS/ls.txt" || e2e_fail "the typed title is missing"
grep -q 'WS-4711' "$E2E_ARTIFACTS/ls.txt" || e2e_fail "the typed voucher number is missing"
python3 - "$E2E_ARTIFACTS/dump.json" <<'EOF' || e2e_fail "the records or their audit entries are wrong (see dump.json)"
import json, sys
container = json.load(open(sys.argv[1]))["companyData"]["archive"]["container"]
groups = [g for g in container["groups"] if g["groupTitle"] == "Werkstatt 2026"]
assert len(groups) == 1, "one group"
records = {r["name"]: r for r in groups[0]["documents"]}
assert sorted(records) == ["Auszug", "Foto", "Notiz", "Werkstatt"], sorted(records)
single = records["Werkstatt"]
assert single["title"] == "Inspektion Transporter" and single["slipNumber"] == "WS-4711", single
assert all(r["comment"] == "Stapel Mai" for n, r in records.items() if n != "Werkstatt"), "the batch comment"
# One audit entry per record, of the kind "created" (0).
for name, record in records.items():
    entries = [l for l in container["logs"] if l["objectUniqueID"] == record["uniqueID"]]
    assert [l["logKind"] for l in entries] == [0], (name, entries)
EOF
for file in Werkstatt.pdf Stapel/Auszug.pdf Stapel/Foto.png Stapel/Notiz.txt; do
    name=$(basename "${file%.*}")
    copy=$(find "$export_folder" -maxdepth 1 -type f -name "*${name}.*" | head -1)
    [ -n "$copy" ] || e2e_fail "no exported copy of $file"
    cmp -s "$in/$file" "$copy" || e2e_fail "the exported copy of $file differs"
done
summary=$(find "$export_folder" -maxdepth 1 -type f -name '*Summary*.pdf' | head -1)
[ -n "$summary" ] || e2e_fail "no summary PDF"
pdftotext "$summary" "$E2E_ARTIFACTS/summary.txt"
for expected in 'Werkstatt 2026' 'Inspektion Transporter' 'WS-4711' 'Notiz' 'Stapel Mai'; do
    grep -q "$expected" "$E2E_ARTIFACTS/summary.txt" || e2e_fail "the summary does not name $expected"
done
e2e_log "passed"
