# Shared harness of the end-to-end tests. A test script sources this file first and then
# calls e2e_start; from there on it runs on its own X server (Xvfb) with a window manager
# (openbox), on its own session bus, with a throw-away home and XDG folders, and everything
# it started is stopped when the script ends, however it ends. On failure a screenshot of
# the screen and the logs of the started programs are kept in E2E_ARTIFACTS.
#
# Environment (set by vellora_add_e2e_test): VELLORA_APP, VELLORA_CLI, E2E_ARTIFACTS,
# E2E_TIMEOUT (seconds after which the harness fails the test itself, before CTest would
# kill it without a chance to clean up).
#
# shellcheck shell=bash

set -euo pipefail

# The whole test runs inside a session bus of its own, which dbus-run-session ends when the
# script ends. Sourcing re-executes the script there once.
if [ -z "${E2E_SESSION_BUS:-}" ]; then
    export E2E_SESSION_BUS=1
    exec dbus-run-session -- bash "$0" "$@"
fi

E2E_SCREEN="${E2E_SCREEN:-1600x1000x24}"
E2E_WINDOW_TIMEOUT="${E2E_WINDOW_TIMEOUT:-30}"
E2E_PIDS=()
E2E_PID=""
E2E_WORK=""
E2E_XVFB_PID=""
E2E_WM_PID=""
E2E_WATCHDOG_PID=""

e2e_log() {
    printf '[e2e %s] %s\n' "$(date +%H:%M:%S)" "$*" >&2
}

# Ends the test as failed; the exit handler takes the screenshot and shows the logs.
e2e_fail() {
    e2e_log "FAIL: $*"
    exit 1
}

# e2e_start: the X server, window manager, home and XDG folders of this test.
e2e_start() {
    E2E_ARTIFACTS="${E2E_ARTIFACTS:-${TMPDIR:-/tmp}/vellora-e2e-artifacts}"
    rm -rf "$E2E_ARTIFACTS"
    mkdir -p "$E2E_ARTIFACTS"

    E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/vellora-e2e.XXXXXX")"
    trap e2e_teardown EXIT
    trap 'e2e_log "stopped by a signal (time limit reached?)"; exit 143' TERM INT HUP

    export HOME="$E2E_WORK/home"
    export XDG_CONFIG_HOME="$HOME/.config"
    export XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache"
    export XDG_STATE_HOME="$HOME/.local/state"
    # The single-instance socket lives here: a test never reaches another test's program or
    # one the developer is running.
    export XDG_RUNTIME_DIR="$E2E_WORK/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    export LANG="${E2E_LANG:-C.UTF-8}"
    unset LC_ALL LANGUAGE WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME
    export QT_QPA_PLATFORM=xcb
    export XDG_SESSION_TYPE=x11

    e2e_start_xserver
    e2e_start_window_manager

    if [ -n "${E2E_TIMEOUT:-}" ]; then
        local test_pid=$$
        (
            trap 'kill "$sleeper"; exit 0' TERM
            sleep "$E2E_TIMEOUT" &
            sleeper=$!
            wait "$sleeper"
            kill -TERM "$test_pid"
        ) >/dev/null 2>&1 &
        E2E_WATCHDOG_PID=$!
    fi
    e2e_log "display $DISPLAY, home $HOME, artifacts $E2E_ARTIFACTS"
}

# Xvfb picks a free display number itself (-displayfd) and reports it once it accepts
# connections, so that tests running side by side never race for one.
e2e_start_xserver() {
    local cookie
    cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
    export XAUTHORITY="$E2E_WORK/xauthority"
    : >"$XAUTHORITY"
    # The server loads every cookie in the file, whatever display it names.
    xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
    local display_file="$E2E_WORK/display"
    Xvfb -displayfd 3 -screen 0 "$E2E_SCREEN" -nolisten tcp -auth "$XAUTHORITY" \
        3>"$display_file" >"$E2E_ARTIFACTS/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    local tries=0
    until grep -q '^[0-9][0-9]*$' "$display_file" 2>/dev/null; do
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start (see xvfb.log)"
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || e2e_fail "Xvfb reported no display within 20 s"
        sleep 0.1
    done
    DISPLAY=":$(cat "$display_file")"
    export DISPLAY
    xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
}

# openbox announces itself on the root window before it manages windows; a window mapped in
# between is never shown. The command it runs once it has started up fully is the signal.
e2e_start_window_manager() {
    local ready="$E2E_WORK/window-manager-ready"
    openbox --sm-disable --startup "touch '$ready'" >"$E2E_ARTIFACTS/openbox.log" 2>&1 &
    E2E_WM_PID=$!
    local tries=0
    until [ -e "$ready" ]; do
        kill -0 "$E2E_WM_PID" 2>/dev/null || e2e_fail "openbox did not start (see openbox.log)"
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || e2e_fail "openbox did not take over the screen within 20 s"
        sleep 0.1
    done
}

# e2e_spawn NAME COMMAND [ARGS...]: starts a program in the background, its output in
# E2E_ARTIFACTS/NAME.log; its process id is in E2E_PID afterwards.
e2e_spawn() {
    local name="$1"
    shift
    "$@" >"$E2E_ARTIFACTS/$name.log" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
}

# e2e_wait_exit PID [SECONDS]: waits for a spawned program to end and returns its exit
# status; fails the test if it is still running after SECONDS.
e2e_wait_exit() {
    local pid="$1" seconds="${2:-$E2E_WINDOW_TIMEOUT}"
    local deadline=$((SECONDS + seconds))
    while kill -0 "$pid" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "process $pid still running after $seconds s"
        sleep 0.1
    done
    local status=0
    wait "$pid" || status=$?
    return "$status"
}

# e2e_wait_until SECONDS DESCRIPTION COMMAND [ARGS...]: polls COMMAND until it succeeds;
# fails the test with DESCRIPTION when it has not within SECONDS.
e2e_wait_until() {
    local seconds="$1" description="$2"
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "not within $seconds s: $description"
        sleep 0.1
    done
}

# e2e_cli ARGS...: the command-line tool on its own offscreen platform, not on the test's
# screen.
e2e_cli() {
    QT_QPA_PLATFORM=offscreen "$VELLORA_CLI" "$@"
}

# e2e_pids_of NAME: the processes named NAME that belong to this test (started with its
# runtime folder), one id a line; other tests and the developer's own programs may run
# the same program at the same time.
e2e_pids_of() {
    local pid
    for pid in $(pgrep -x -- "$1" || true); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"; then
            echo "$pid"
        fi
    done
}

# e2e_wait_window PATTERN [SECONDS]: prints the id of the first visible window whose title
# matches the regular expression PATTERN; fails the test when none appears in time.
e2e_wait_window() {
    local pattern="$1" seconds="${2:-$E2E_WINDOW_TIMEOUT}"
    local ids
    ids="$(timeout "$seconds" xdotool search --sync --onlyvisible --name "$pattern" 2>/dev/null)" ||
        e2e_fail "no window named '$pattern' within $seconds s"
    printf '%s\n' "${ids%%$'\n'*}"
}

# e2e_wait_no_window PATTERN [SECONDS]: waits until no visible window matches PATTERN.
e2e_wait_no_window() {
    local pattern="$1" seconds="${2:-$E2E_WINDOW_TIMEOUT}"
    local deadline=$((SECONDS + seconds))
    while xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "window '$pattern' still shown after $seconds s"
        sleep 0.1
    done
}

# e2e_has_window PATTERN: true when a visible window's title matches PATTERN now.
e2e_has_window() {
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}

# e2e_window_name ID: the title of a window.
e2e_window_name() {
    xdotool getwindowname "$1"
}

# e2e_activate ID: raises the window and gives it the keyboard focus.
e2e_activate() {
    timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1 ||
        e2e_fail "window $1 could not be activated"
}

# e2e_type TEXT: types TEXT into the focused window. Keep TEXT to what the US layout has
# keys for: xdotool types any other character through a key it remaps for a moment, and a
# busy program may read that key after the mapping is gone (seen as NoSymbol).
e2e_type() {
    xdotool type --delay 25 --clearmodifiers -- "$1"
}

# e2e_key KEY...: presses keys or chords in the focused window (xdotool names: Return,
# Escape, ctrl+s, ctrl+shift+n, Tab...).
e2e_key() {
    xdotool key --delay 60 --clearmodifiers -- "$@"
}

# e2e_save_new_archive WINDOW PATH: saves the window's untitled archive as PATH.vlrdoc through
# Ctrl+S and the save panel, and waits until the package is on disk.
e2e_save_new_archive() {
    local window="$1" path="$2" panel
    e2e_activate "$window"
    e2e_key ctrl+s
    panel=$(e2e_wait_window '^Save Archive$')
    e2e_activate "$panel"
    # The name field holds the proposed name, selected: typing replaces it.
    e2e_key ctrl+a
    e2e_type "$path"
    e2e_key Return
    e2e_wait_until 20 "the archive is saved" test -f "$path.vlrdoc/Vellora.vlrdb"
}

# e2e_new_group WINDOW TITLE: New Group from the menu (Alt+G opens the Groups menu, its first
# entry is New Group); the title is selected in the sheet, typing replaces it, Return closes it.
e2e_new_group() {
    local window="$1" title="$2" sheet
    e2e_activate "$window"
    e2e_key alt+g
    sleep 0.5
    e2e_key Return
    sheet=$(e2e_wait_window '^New Group$|^Group$')
    e2e_activate "$sheet"
    e2e_type "$title"
    e2e_key Return
    e2e_wait_no_window '^New Group$|^Group$' 10
}

# e2e_screenshot NAME: the whole screen as E2E_ARTIFACTS/NAME.png.
e2e_screenshot() {
    import -silent -window root "$E2E_ARTIFACTS/$1.png"
}

# e2e_stop PID: ends a spawned program, asking first and insisting after three seconds.
e2e_stop() {
    local pid="$1" tries=0
    kill -TERM "$pid" 2>/dev/null || return 0
    while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 30 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

e2e_teardown() {
    local status=$?
    set +e
    trap - EXIT TERM INT HUP
    if [ "$status" -ne 0 ]; then
        if [ -n "${DISPLAY:-}" ] && [ -n "$E2E_XVFB_PID" ]; then
            e2e_screenshot failure && e2e_log "screenshot: $E2E_ARTIFACTS/failure.png"
        fi
        local log
        for log in "$E2E_ARTIFACTS"/*.log; do
            [ -s "$log" ] || continue
            e2e_log "--- last lines of $(basename "$log")"
            tail -n 40 "$log" >&2
        done
    fi
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        e2e_stop "$pid"
    done
    [ -z "$E2E_WATCHDOG_PID" ] || kill "$E2E_WATCHDOG_PID" 2>/dev/null
    [ -z "$E2E_WM_PID" ] || e2e_stop "$E2E_WM_PID"
    [ -z "$E2E_XVFB_PID" ] || e2e_stop "$E2E_XVFB_PID"
    [ -z "$E2E_WORK" ] || rm -rf "$E2E_WORK"
    exit "$status"
}
