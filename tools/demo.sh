#!/usr/bin/env bash
# The typical run of the update, for real, in a Wine prefix of the demo's own (BUILD/demo).
#
# A demo installation of the product (the stand-in qmx.exe and an older version of its files)
# lies in d:\apps\sys; the update's eight files and update.exe lie in e:\update, and update.exe
# is started there, as a user starts it from the update's folder. Drive c: holds the prefix's
# own folders, marked hidden and system so that the search passes over them, and a folder tree
# of no interest that it walks before it reaches d:.
#
# With DISPLAY set the person drives the windows. Without it the demo starts a private Xvfb,
# gives Wine a virtual desktop on it and presses the keys itself: Enter on Install, Enter on OK,
# then Escape to close the main window. Either way it ends with what landed where, the registry
# value, the product's recorded launch and the screenshots; its status is 0 only when every one
# of them is what the typical run gives.
#
# Nothing in it waits without an end. A window that the run's script has no place for (a box of
# any kind: a copy that failed, an error) ends the demo at once, with a screenshot and the
# window's texts in its report, and status 1.
#
#   tools/demo.sh [--root=FOLDER] [--leave-out=FILE] [BUILD]
#       BUILD holds update.exe, tests/qmx.exe and tools/unexpected_windows.exe (default
#       build/win32); a 64-bit build runs under 64-bit Wine (tools/wine-env). FOLDER takes the
#       demo's prefixes and screenshots in place of BUILD/demo. FILE, one of the update's files,
#       is left out of the update's folder, so that its copy fails: a run that must meet a box.
set -u
here=$(dirname "$(realpath "$0")")
repo=$(dirname "$here")
root='' left_out=''
while [ $# -gt 0 ]; do
    case $1 in
        --root=*) root=$(realpath -m "${1#--root=}") ;;
        --leave-out=*) left_out=${1#--leave-out=} ;;
        *) break ;;
    esac
    shift
done
build=$(realpath -m "${1:-$repo/build/win32}")
root=${root:-$build/demo}
template=$root/template
run=$root/run
shots=$root/screenshots
readonly locale=he_IL.UTF-8
readonly desktop_size=1024x768
# How long a step of the run may take before the demo calls it hung: far beyond what a loaded
# machine needs (a window opens within seconds), and within the minute a person would wait.
readonly wait_seconds=60
# Making a prefix takes 12-20 s, up to a minute on a loaded machine; Wine's other commands
# here take a second or two.
readonly prefix_seconds=300
readonly wine_seconds=30

# Captions of the windows, as the X server names them.
readonly main_caption='סקורל מערכות - עדכון גרסה'
readonly status_caption='התקנה'
readonly completion_caption='סיום התקנה'
# The classes of the windows the run's script goes through: the main window, its application
# window (which shows only a task-bar button), the status window and the completion dialog.
readonly expected_classes=(Tform1 TApplication TFormStatus TOKBottomDlg)

. "$here/wine-env" "$build"

# The update's files in the order of the copy plan, each with the drive path it lands on.
update_files=(hh h qq qmx.pif mark.ico q reportd.exe skorel.exe)
declare -A target_of=(
    [hh]='d:\apps\sys\hh' [h]='d:\apps\sys\h' [qq]='d:\apps\sys\qq'
    [qmx.pif]='d:\apps\sys\qmx.pif' [mark.ico]='c:\mark.ico' [q]='d:\apps\sys\q'
    [reportd.exe]='d:\apps\sys\reportd.exe' [skorel.exe]='' # set with the desktop folder
)

say() { printf '%s\n' "$*"; }
fail() {
    say "demo: $*" >&2
    exit 1
}

if [ -n "$left_out" ] && [[ " ${update_files[*]} " != *" $left_out "* ]]; then
    fail "--leave-out names one of the update's files: ${update_files[*]}"
fi

# --- The prefix ---------------------------------------------------------------------------------

# The Linux folder behind a drive path of the run's prefix.
linux_path() {
    local drive=${1:0:1} rest=${1:2}
    printf '%s%s' "$(realpath -m "$WINEPREFIX/dosdevices/${drive,,}:")" "${rest//\\//}"
}

# Wine and its programs run under a Hebrew locale (ANSI code page 1255), built into the demo's own
# folder; the prefix is made under it too, so that the fonts of Wine's title bars ask for the
# Hebrew character set.
wine_env=()
# Runs a command for at most that many seconds: one still running then has hung, and is ended
# (status 124).
in_time() { timeout --foreground -k 5 "$@"; }
# Wine's commands: under that locale, each in time.
with_locale() { in_time "$wine_seconds" env "${wine_env[@]}" "$@"; }

# Made once and copied for every run (a copy takes seconds, a new prefix up to 20).
make_template() {
    if [ -d "$template/locales/$locale" ]; then
        wine_env=(LOCPATH="$template/locales" LC_ALL="$locale" LANG="$locale")
    fi
    # Made again when this recipe or Wine changes.
    local recipe
    recipe=$( (declare -f make_template; wine --version) | md5sum)
    [ "$(cat "$template/.ready" 2>/dev/null)" = "$recipe" ] && return 0
    say "Making the demo's Wine prefix (once, about 20 s)..."
    rm -rf "$template"
    mkdir -p "$template/locales"
    if localedef -i "${locale%%.*}" -f UTF-8 "$template/locales/$locale" >"$template/make.log" 2>&1
    then
        wine_env=(LOCPATH="$template/locales" LC_ALL="$locale" LANG="$locale")
    else
        say "(cannot build the $locale locale: Wine runs with its default code page)"
    fi
    (
        export WINEPREFIX=$template/prefix
        # The server first, so that it holds none of this script's output pipes.
        with_locale wineserver -p
        in_time "$prefix_seconds" env "${wine_env[@]}" wineboot -i || exit 1
        # Hebrew captions in the title bars that Wine draws itself.
        with_locale wine reg add \
            'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
            /v Tahoma /t REG_MULTI_SZ /d 'DejaVuSans.ttf,DejaVu Sans' /f
        for folder in 'c:\windows' 'c:\Program Files' 'c:\ProgramData' 'c:\users'; do
            with_locale wine attrib +h +s "$folder"
        done
        wineserver -k
        in_time "$wine_seconds" wineserver -w
    ) </dev/null >>"$template/make.log" 2>&1 || {
        WINEPREFIX=$template/prefix wineserver -k 2>/dev/null
        fail "cannot make a Wine prefix (see $template/make.log)"
    }
    printf '%s' "$recipe" >"$template/.ready"
}

# Drives: c: the prefix's own, d: the demo installation, e: the update. Nothing else, so the
# search sees no other folder of this machine.
make_run_prefix() {
    end_earlier_run
    rm -rf "$run"
    mkdir -p "$run"
    cp -a "$template/prefix" "$run/prefix"
    export WINEPREFIX=$run/prefix
    local link
    for link in "$WINEPREFIX"/dosdevices/*; do
        [ "$(basename "$link")" = c: ] || rm -f "$link"
    done
    local letter
    for letter in d e; do
        mkdir -p "$run/drives/$letter"
        ln -s "$run/drives/$letter" "$WINEPREFIX/dosdevices/$letter:"
    done
}

# The shell-folders value the program reads names the prefix user's own desktop folder, made a
# plain folder of the prefix: Wine links it to the Linux user's desktop where there is one.
set_desktop_folder() {
    local user
    user=$(basename "$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 \
        ! -name Public | head -n 1)")
    desktop="c:\\users\\$user\\Desktop"
    local folder
    folder=$WINEPREFIX/drive_c/users/$user/Desktop
    [ -L "$folder" ] && rm -f "$folder"
    mkdir -p "$folder"
    with_locale wine reg add \
        'HKCU\software\microsoft\windows\currentversion\explorer\shell folders' \
        /v desktop /d "$desktop" /f >/dev/null 2>&1
    target_of[skorel.exe]=$desktop'\skorel.exe'
}

# --- The product and the update -----------------------------------------------------------------

# What each of the update's files holds: a line naming it and its version.
fixture_text() { printf 'demo %s, version %s\n' "$1" "$2"; }

# Drive c: holds no installation, but like any used disk it holds folders that the search walks
# through first (long enough to see the status window).
fill_drive_c() {
    local archive=$WINEPREFIX/drive_c/archive
    mkdir -p "$archive"
    (cd "$archive" && mkdir -p {1998..2009}/{01..12}/{a..j} &&
        for month in */*; do : >"$month/index.txt"; done)
}

make_installation() {
    local folder
    folder=$(linux_path 'd:\apps\sys')
    mkdir -p "$folder" "$(linux_path 'd:\apps\data')" "$(linux_path 'd:\docs')"
    cp "$build/tests/qmx.exe" "$folder/qmx.exe"
    local name
    for name in hh h qq qmx.pif q reportd.exe; do
        fixture_text "$name" 1 >"$folder/$name"
    done
    fixture_text "report of 1999" 1 >"$(linux_path 'd:\apps\data')/report.txt"
}

make_update_folder() {
    update_folder=$(linux_path 'e:\update')
    mkdir -p "$update_folder"
    local name
    for name in "${update_files[@]}"; do
        fixture_text "$name" 2 >"$update_folder/$name"
    done
    # The icon file is a real icon.
    convert -size 32x32 xc:navy -fill gold -draw 'circle 16,16 16,4' \
        "$update_folder/mark.ico" 2>/dev/null || true
    [ -z "$left_out" ] || rm -f "$update_folder/$left_out"
    cp "$build/update.exe" "$update_folder/update.exe"
}

# --- The display --------------------------------------------------------------------------------

xvfb_pid=
start_xvfb() {
    # Xvfb picks a free display number itself and writes it once it accepts clients. The mark
    # in its environment lets a later run end it should this one be killed before its clean-up.
    DEMO_RUN=$run Xvfb -displayfd 3 -screen 0 "${desktop_size}x24" -nolisten tcp \
        3>"$run/display.number" </dev/null >"$run/xvfb.log" 2>&1 &
    xvfb_pid=$!
    printf '%s' "$xvfb_pid" >"$root/xvfb.pid"
    local number=
    for _ in $(seq 100); do
        number=$(tr -dc 0-9 <"$run/display.number" 2>/dev/null)
        [ -n "$number" ] && break
        sleep 0.1
    done
    [ -n "$number" ] || fail "Xvfb did not start (see $run/xvfb.log)"
    export DISPLAY=:$number
}

# What an earlier run left running: its Wine server and, if the mark says it is ours, its Xvfb.
end_earlier_run() {
    [ -d "$run/prefix" ] && WINEPREFIX=$run/prefix wineserver -k 2>/dev/null
    local pid
    pid=$(cat "$root/xvfb.pid" 2>/dev/null)
    if [ -n "$pid" ] && tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DEMO_RUN=$run"
    then
        kill "$pid"
    fi
    rm -f "$root/xvfb.pid"
}

# Wine draws frames and captions itself inside a virtual desktop that all the prefix's
# processes share; set before any desktop starts.
share_virtual_desktop() {
    with_locale wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
        >/dev/null 2>&1
    with_locale wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
        /d "$desktop_size" /f >/dev/null 2>&1
}

# Ends a process of the demo's own, given SECONDS to end by itself first: asked, then made to.
end_process() {
    local pid=$1 deadline=$((SECONDS + ${2:-0}))
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    kill "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

cleanup() {
    [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null
    [ -n "${watch_pid:-}" ] && kill "$watch_pid" 2>/dev/null
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
    if [ -n "$xvfb_pid" ]; then
        end_process "$xvfb_pid"
        rm -f "$root/xvfb.pid"
    fi
}

# --- Windows the run's script has no place for --------------------------------------------------

# A Linux path as the prefix's programs name it: no drive of the prefix leads to it.
windows_path() { printf '\\\\?\\unix%s' "${1//\//\\}"; }

# Ready before the program starts, so that it sees every window the program shows: a window of
# a class the script does not go through is described in unexpected_report as soon as it shows.
# Started while the demo makes the drives' files, which takes as long as a Wine program's start.
unexpected_report=
start_window_watch() {
    unexpected_report=$run/unexpected-windows.txt
    env "${wine_env[@]}" wine "$build/tools/unexpected_windows.exe" \
        "--ready=$(windows_path "$run/window-watch.ready")" \
        "--report=$(windows_path "$unexpected_report")" \
        "${expected_classes[@]}" </dev/null >"$run/window-watch.log" 2>&1 &
    watch_pid=$!
}

wait_for_window_watch() {
    local deadline=$((SECONDS + wait_seconds))
    while [ ! -f "$run/window-watch.ready" ]; do
        if ! kill -0 "$watch_pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
            fail "the watch for unexpected windows did not start (see $run/window-watch.log)"
        fi
        sleep 0.1
    done
}

unexpected_window_up() { [ -n "$unexpected_report" ] && [ -s "$unexpected_report" ]; }

# A step of the script that did not come is told, unless a window the script has no place for
# came instead: the report names that window.
missed() { unexpected_window_up || say "$*"; }

# --- Driving the windows ------------------------------------------------------------------------

# Polls until a window of that exact caption is on the display; prints its X id.
wait_for_window() {
    local caption=$1 seconds=${2:-$wait_seconds} id
    local deadline=$((SECONDS + seconds))
    while [ $SECONDS -lt $deadline ]; do
        id=$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { printf '%s' "$id"; return 0; }
        kill -0 "$program_pid" 2>/dev/null || return 1
        unexpected_window_up && return 1
        sleep 0.05
    done
    return 1
}

# Keys go to the window that has the keyboard focus: wait until that is this one.
wait_for_focus() {
    local window=$1 deadline=$((SECONDS + 10))
    while [ $SECONDS -lt $deadline ]; do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && return 0
        unexpected_window_up && return 1
        sleep 0.1
    done
    return 1
}

# As a person does: a click on the window's title bar.
activate() {
    local window=$1
    for _ in $(seq 20); do
        unexpected_window_up && return 1
        xdotool mousemove --window "$window" 60 10 click 1
        sleep 0.2
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && return 0
        sleep 0.3
    done
    return 1
}

wait_for_file() {
    local file=$1 deadline=$((SECONDS + wait_seconds))
    while [ $SECONDS -lt $deadline ]; do
        [ -f "$file" ] && return 0
        unexpected_window_up && return 1
        sleep 0.1
    done
    return 1
}

screenshots=()
take_screenshot() {
    in_time 10 import -window root "$shots/$1.png" 2>/dev/null && screenshots+=("$shots/$1.png")
}

# The status window is up only while the update works: pictures are taken for as long as it is,
# and the last one taken wholly while it was up is kept. Up for longer than any update takes, with
# no box in front of it, the run has hung.
capture_status_window() {
    local status deadline=$((SECONDS + wait_seconds))
    status=$(wait_for_window "$status_caption" 5) || return 0
    while is_shown "$status" && ! unexpected_window_up; do
        [ $SECONDS -lt $deadline ] || { say "the status window did not close"; return 1; }
        in_time 10 import -window root "$run/status.png" 2>/dev/null || break
        is_shown "$status" && mv "$run/status.png" "$shots/2-status-window.png"
    done
    [ -f "$shots/2-status-window.png" ] && screenshots+=("$shots/2-status-window.png")
    ! unexpected_window_up
}

is_shown() {
    xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"
}

# Enter on Install, Enter on OK; then a click on the main window's title bar (the product took
# the focus when it started) and Escape to close it.
drive_headless() {
    local main dialog
    main=$(wait_for_window "$main_caption") || { missed "the main window did not open"; return 1; }
    wait_for_focus "$main" || { missed "the main window did not get the focus"; return 1; }
    take_screenshot 1-main-window
    xdotool key Return
    capture_status_window || return 1
    dialog=$(wait_for_window "$completion_caption") ||
        { missed "the completion dialog did not open"; return 1; }
    wait_for_focus "$dialog" || { missed "the completion dialog did not get the focus"; return 1; }
    take_screenshot 3-completion-dialog
    xdotool key Return
    wait_for_file "$launch_record" || missed "the product did not start"
    activate "$main" || { missed "the main window did not get the focus back"; return 1; }
    take_screenshot 4-main-window-after-launch
    xdotool key Escape
}

# The person drives; the demo only takes a picture of each window as it appears.
watch_windows() {
    local -A taken=()
    local caption name id
    while kill -0 "$program_pid" 2>/dev/null && ! unexpected_window_up; do
        for pair in "1-main-window:$main_caption" "2-status-window:$status_caption" \
            "3-completion-dialog:$completion_caption"; do
            name=${pair%%:*} caption=${pair#*:}
            [ -n "${taken[$name]:-}" ] && continue
            id=$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | head -n 1)
            [ -n "$id" ] || continue
            sleep 0.3
            in_time 10 import -window "$id" "$shots/$name.png" 2>/dev/null && taken[$name]=1 &&
                printf '%s\n' "$shots/$name.png" >>"$run/screenshots.list"
        done
        sleep 0.1
    done
}

# --- What happened ------------------------------------------------------------------------------

# Prints what the run did; its status is 0 when that is the typical run and the windows (the
# status given) went as they should.
report() {
    local ok=$1 name source target file
    say ""
    say "What happened:"
    if unexpected_window_up; then
        say "  A window the run's script has no place for came up, and the demo ended there:"
        sed 's/^/    /' "$unexpected_report"
        if [ -f "$shots/unexpected-window.png" ]; then
            say "    screenshot: $shots/unexpected-window.png"
        else
            say "    (no screenshot: import failed)"
        fi
        ok=1
    fi
    say "  Files copied from e:\\update:"
    for name in "${update_files[@]}"; do
        source=$update_folder/$name
        target=${target_of[$name]}
        file=$(linux_path "$target")
        if [ -f "$file" ] && cmp -s "$source" "$file"; then
            say "    ok      $name -> $target"
        elif [ -f "$file" ]; then
            say "    OLD     $name -> $target (still the installation's own file)"
            ok=1
        else
            say "    MISSING $name -> $target"
            ok=1
        fi
    done
    local value
    value=$(with_locale wine reg query 'HKCC\software\skorel systems\skorel' /v path 2>/dev/null |
        tr -d '\r' | sed -n 's/^ *path *REG_SZ *//p')
    if [ "$value" = 'd:\apps\sys' ]; then
        say "  Registry: HKEY_CURRENT_CONFIG\\software\\skorel systems\\skorel, path = $value"
    else
        say "  Registry: HKEY_CURRENT_CONFIG\\software\\skorel systems\\skorel, path = '$value'" \
            "(expected d:\\apps\\sys)"
        ok=1
    fi
    if [ -f "$launch_record" ]; then
        local command folder
        command=$(sed -n 1p "$launch_record" | tr -d '\r')
        folder=$(sed -n 2p "$launch_record" | tr -d '\r')
        say "  The product started with the command line: $command"
        say "    in the working folder: $folder"
        [[ "${command,,}" == '"d:\apps\sys\qmx.exe"  -w 30 -k 10' ]] || {
            say "    (expected \"d:\\apps\\sys\\qmx.exe\"  -w 30 -k 10)"
            ok=1
        }
        [ "${folder,,}" = 'd:\apps\sys' ] || { say "    (expected d:\\apps\\sys)"; ok=1; }
    else
        say "  The product was not started (no $launch_record)."
        ok=1
    fi
    if [ ${#screenshots[@]} -gt 0 ]; then
        say "  Screenshots:"
        local shot
        for shot in "${screenshots[@]}"; do say "    $shot"; done
    fi
    say "  Drives: c: $(linux_path 'c:'), d: $(linux_path 'd:'), e: $(linux_path 'e:')"
    if [ "$ok" -eq 0 ]; then
        say "The typical run did what it should."
    else
        say "The typical run did NOT do what it should."
    fi
    return "$ok"
}

# --- The run ------------------------------------------------------------------------------------

main() {
    if [ ! -f "$build/update.exe" ] || [ ! -f "$build/tests/qmx.exe" ]; then
        fail "no update.exe and tests/qmx.exe in $build: run make build first"
    fi
    trap cleanup EXIT
    trap 'exit 130' INT TERM HUP
    make_template
    make_run_prefix
    rm -rf "$shots"
    mkdir -p "$shots"
    local headless=0
    [ -n "${DISPLAY:-}" ] || headless=1
    [ $headless -eq 1 ] && start_xvfb
    wineserver -p </dev/null >/dev/null 2>&1
    [ $headless -eq 1 ] && share_virtual_desktop
    set_desktop_folder
    # A fresh server reads the settings before the first window opens.
    wineserver -k
    in_time "$wine_seconds" wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1
    start_window_watch
    fill_drive_c
    make_installation
    make_update_folder
    launch_record=$(linux_path 'd:\apps\sys')/launch.txt

    if [ $headless -eq 1 ]; then
        say "Running the update on a private display ($DISPLAY), pressing the keys itself..."
    else
        say "The update's main window opens on $DISPLAY. Press Install, then OK in the"
        say "completion dialog; close the main window (Cancel) when you are done."
    fi
    wait_for_window_watch
    (cd "$update_folder" && exec env "${wine_env[@]}" wine update.exe) \
        </dev/null >"$run/update.log" 2>&1 &
    program_pid=$!
    local drove=0 watcher=
    if [ $headless -eq 1 ]; then
        drive_headless || drove=1
    else
        watch_windows &
        watcher=$!
    fi
    local deadline=$((SECONDS + (headless ? 20 : 3600)))
    while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $deadline ] &&
        ! unexpected_window_up; do
        sleep 0.2
    done
    if unexpected_window_up; then
        # Given a moment to be drawn whole.
        sleep 0.5
        take_screenshot unexpected-window
        drove=1
    elif kill -0 "$program_pid" 2>/dev/null; then
        say "the main window did not close"
        drove=1
    fi
    # Its last picture is given time to be taken.
    [ -n "$watcher" ] && end_process "$watcher" 15
    if [ -f "$run/screenshots.list" ]; then
        local watched
        mapfile -t watched <"$run/screenshots.list"
        screenshots=("${watched[@]}" "${screenshots[@]}")
    fi
    report $drove
}

main
