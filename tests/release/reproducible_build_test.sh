#!/usr/bin/env bash
# Two builds of the same sources with the same update files, each by make release in a fresh
# copy of its own (the files those of its copy of tests/fixtures/payload), give the same
# update.exe byte for byte, and the same SHA256SUMS of the program and the files. What may differ between two builders differs between the copies:
# the folder's path (and its length), the order the files were written in, so the order a
# folder lists them in, the time of the build, the locale and the time zone.
#   reproducible_build_test.sh SOURCE_DIR TEST_BUILD_DIR
# The sources are those of the checkout as they stand: its commit, with any changes not
# committed yet, and its files not yet added (what .gitignore leaves out is not copied).
# Functions run through expect_ok are not unreachable.
# shellcheck disable=SC2317
set -u
source_dir=$1 test_build=$2
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/release/checks.sh
. "$here/checks.sh"
make_work_folder "$test_build" reproducible
cd "$work" || exit 1

first=$work/a
second=$work/second-builder/a-longer-folder-name/update
sources=$work/sources.list
if ! git -C "$source_dir" ls-files -z --cached --others --exclude-standard >"$sources" ||
    [ ! -s "$sources" ]; then
    echo "FAILED: no list of the sources from git in $source_dir"
    exit 1
fi

# copy_sources LIST TARGET: each file of the list, in the list's order.
copy_sources() {
    mkdir -p "$2" && tar -C "$source_dir" --null -T "$1" -cf - | tar -C "$2" -xf -
}
expect_ok "sources copied to $first" copy_sources "$sources" "$first"
tr '\0' '\n' <"$sources" | tac | tr '\n' '\0' >"$sources.reversed"
expect_ok "sources copied to $second, in the opposite order" \
    copy_sources "$sources.reversed" "$second"

# A Hebrew locale of the test's own: the machine need not have it installed.
mkdir -p locales
if localedef -i he_IL -f UTF-8 locales/he_IL.UTF-8 >localedef.log 2>&1; then
    hebrew=(LOCPATH="$work/locales" LC_ALL=he_IL.UTF-8 LANG=he_IL.UTF-8)
else
    fail "he_IL.UTF-8 not made: $(tail -n 1 localedef.log)"
    hebrew=(LC_ALL=C.UTF-8 LANG=C.UTF-8)
fi

# build FOLDER ENVIRONMENT...: make release there, its output kept in FOLDER.log.
build() {
    local folder=$1
    shift
    (
        for setting in "$@"; do export "${setting?}"; done
        release_make -C "$folder" release PAYLOAD="$folder/tests/fixtures/payload"
    ) >"$folder.log" 2>&1
}
expect_ok "built in $first (locale C, time zone UTC)" build "$first" LC_ALL=C LANG=C TZ=UTC
expect_ok "built in $second (locale ${hebrew[1]#*=}, time zone Asia/Jerusalem)" \
    build "$second" "${hebrew[@]}" TZ=Asia/Jerusalem

version=$(cat "$first/build/release/program-version")
one=$first/dist/update-$version/update.exe
two=$second/dist/update-$version/update.exe
# The builds ran one after the other; a link time in the file would differ at least by this.
apart=$(($(stat -c %Y "$second/build/release/release-program/update.exe") -
    $(stat -c %Y "$first/build/release/release-program/update.exe")))
if [ "$apart" -ge 1 ]; then pass "second build linked ${apart} s after the first"; else
    fail "the two builds were linked within the same second"
fi
expect_same_file "the two builds' update.exe" "$one" "$two"
expect_same_file "the two releases' SHA256SUMS" "${one%/*}/SHA256SUMS" "${two%/*}/SHA256SUMS"
listed=$(wc -l <"${one%/*}/SHA256SUMS")
if [ "$listed" -eq 9 ]; then pass "SHA256SUMS lists the program and its eight files"; else
    fail "SHA256SUMS lists $listed files, not the program and its eight"
fi
for built in "$one" "$two"; do
    folder=${built%/dist/*}
    if grep -q -a -F "$folder" "$built"; then fail "$built holds its build folder"; else
        pass "no build folder in $built"
    fi
done

finish
