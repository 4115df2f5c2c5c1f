# shellcheck shell=bash
# Shared by the release tests: checks that say what they found, and a work folder of the test's
# own, removed when every check passed and kept, named, for a look when one failed.
failures=0

pass() { echo "ok:     $*"; }
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# expect_ok WHAT COMMAND...: the command succeeds; its output is shown only when it does not.
expect_ok() {
    local what=$1 output
    shift
    if output=$("$@" 2>&1); then pass "$what"; else fail "$what"$'\n'"$output"; fi
}

expect_fails() {
    local what=$1
    shift
    if "$@" >/dev/null 2>&1; then fail "$what (it succeeded)"; else pass "$what"; fi
}

expect_same_file() {
    if cmp "$2" "$3"; then pass "$1"; else fail "$1: $2 and $3 differ"; fi
}

# make_work_folder PARENT NAME: sets work to a new, empty folder.
make_work_folder() {
    mkdir -p "$1"
    work=$(mktemp -d "$1/$2.XXXXXX")
    [ -z "$(ls -A "$work")" ] || {
        echo "FAILED: work folder $work is not empty"
        exit 1
    }
}

finish() {
    if [ "$failures" -eq 0 ]; then
        rm -rf "$work"
        exit 0
    fi
    echo "$failures check(s) failed; what they made is kept in $work"
    exit 1
}

# A make run of the test's own: the make (or ctest) that started the test passes its job server
# and command-line variables on in these, which are not meant for it.
release_make() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory "$@"
}
