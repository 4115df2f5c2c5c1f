#!/usr/bin/env bash
# The demo's waits end. Run where the program must show a box that the demo's script has no
# place for (the update's folder lacks hh, so its copy fails and the Retry/Skip box comes up),
# the demo ends with status 1 within a minute of the box, its report names the box with its
# texts and a screenshot of it, and nothing of the run is left running.
#   unexpected_box_test.sh SOURCE_DIR BUILD_DIR WORK_PARENT
set -u
source_dir=$1 build=$2 work_parent=$3
# Far beyond what a whole demo takes, a new prefix included: a demo still running then hangs.
readonly demo_limit_seconds=540

failures=0
pass() { echo "ok:     $*"; }
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
expect_line() {
    if grep -qxF -- "$2" "$output"; then pass "$1"; else fail "$1: no line '$2'"; fi
}

mkdir -p "$work_parent"
work=$(mktemp -d "$work_parent/unexpected-box.XXXXXX")
output=$work/demo.out

# Without a display the demo drives the windows itself, on a private X server.
env -u DISPLAY timeout -k 10 "$demo_limit_seconds" \
    "$source_dir/tools/demo.sh" --root="$work/demo" --leave-out=hh "$build" >"$output" 2>&1
status=$?
ended=$(date +%s)
cat "$output"
echo

case $status in
    1) pass "the demo ended with status 1" ;;
    124 | 137) fail "the demo did not end within $demo_limit_seconds s" ;;
    *) fail "the demo ended with status $status, not 1" ;;
esac

seen=$work/demo/run/unexpected-windows.txt
if [ -f "$seen" ]; then
    since_box=$((ended - $(stat -c %Y "$seen")))
    if [ "$since_box" -lt 60 ]; then
        pass "the demo ended $since_box s after the box came up"
    else
        fail "the demo ended $since_box s after the box came up, not within a minute"
    fi
else
    fail "the demo's watch saw no unexpected window"
fi

expect_line "the report names the box" "    window of class #32770 of update.exe"
expect_line "the box's caption" "      caption: שגיאה בהעתקת קובץ"
expect_line "the box's headline" "      text: לא ניתן להעתיק את הקובץ:"
expect_line "the box's target" '      text: d:\apps\sys\hh'
expect_line "the box's reason" "      text: קובץ העדכון חסר במחיצת העדכון."
if grep -q '^      buttons: .*נסה שוב' "$output" && grep -q '^      buttons: .*דלג' "$output"; then
    pass "the box's Retry and Skip buttons"
else
    fail "the report names no Retry and Skip buttons"
fi
expect_line "the report's verdict" "The typical run did NOT do what it should."

shot=$(sed -n 's/^    screenshot: //p' "$output")
if [ -n "$shot" ] && [ "$(identify -format '%m %wx%h' "$shot" 2>/dev/null)" = "PNG 1024x768" ]; then
    pass "the screenshot named is a picture of the desktop: $shot"
else
    fail "no screenshot of the desktop named in the report (found '$shot')"
fi

# The demo's Wine session and its X server, found by what their environment names.
left=()
for environ in /proc/[0-9]*/environ; do
    if tr '\0' '\n' <"$environ" 2>/dev/null |
        grep -qxE "(WINEPREFIX=|DEMO_RUN=)$work/demo/run(/prefix)?"; then
        pid=${environ#/proc/}
        pid=${pid%/environ}
        left+=("$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)")
    fi
done
if [ ${#left[@]} -eq 0 ]; then
    pass "nothing of the demo's run is left running"
else
    fail "left running after the demo:"$'\n'"$(printf '  %s\n' "${left[@]}")"
fi

if [ "$failures" -eq 0 ]; then
    rm -rf "$work"
    exit 0
fi
echo "$failures check(s) failed; the run is kept in $work"
exit 1
