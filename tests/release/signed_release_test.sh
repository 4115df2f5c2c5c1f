#!/usr/bin/env bash
# make release with a key: a throwaway certificate authority and code-signing certificate made
# here with openssl sign the build's update.exe, with the update's files of a folder of the
# test's own bound into it (PAYLOAD=). The release folder holds the program and those eight
# files, SHA256SUMS lists all nine, and the program carries each file's size and digest. The
# signature verifies against that authority only; the signed file still passes every
# program-file check and is the built file plus its signature; a byte changed after signing
# fails verification. A time-stamping service of the test's own (local_tsa.py) countersigns
# with TIMESTAMP_URL; a key on a software token (SoftHSM) signs through PKCS#11. Without a key
# the release is unsigned and says so; with PAYLOAD=none it binds no files and says so. No
# PAYLOAD, a PAYLOAD that lacks a file, a wrong password or a password on make's command line
# makes none.
#   signed_release_test.sh SOURCE_DIR BUILD_DIR PROGRAM_TESTS WINE_ROOT
# Functions run through expect_ok are not unreachable.
# shellcheck disable=SC2317
set -u
source_dir=$1 build=$2 program_tests=$3 wine_root=$4
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/release/checks.sh
. "$here/checks.sh"
make_work_folder "$build/tests/release" signed
cd "$work" || exit 1

version=$(cat "$build/program-version")
built=$build/release-program/update.exe
update_files=(hh h qq qmx.pif mark.ico q reportd.exe skorel.exe)
payload=$work/payload
mkdir -p "$payload"
cp "$source_dir"/tests/fixtures/payload/* "$payload/"

make_authority_and_signer() {
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
        -subj "/CN=Throwaway test authority" \
        -addext "basicConstraints=critical,CA:true" -addext "keyUsage=critical,keyCertSign" &&
        openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
            -subj "/O=Skorel Systems test/CN=Skorel Systems test signer" &&
        printf '%s\n' "basicConstraints=critical,CA:false" \
            "keyUsage=critical,digitalSignature" "extendedKeyUsage=codeSigning" >signer.ext &&
        openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
            -extfile signer.ext -out signer.pem &&
        printf 'throwaway pass\n' >password &&
        openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem \
            -passout file:password -out signer.p12
}
expect_ok "throwaway authority and code-signing certificate made" make_authority_and_signer

# release DIST [VARIABLE=value...]: make release into DIST, its output kept in DIST.log; the
# update's files of the test's own folder bound unless PAYLOAD= is given.
release() {
    local dist=$1
    shift
    release_make -C "$source_dir" release RELEASE_BUILD="$build" DIST="$work/$dist" \
        PAYLOAD="$payload" "$@" >"$work/$dist.log" 2>&1
}

# The release folder holds the program and the eight files, as given, and SHA256SUMS names all
# nine; the program carries a line of each file's name, size and digest (engine/BoundFiles.h).
expect_bound_release() {
    local folder=$1 expected listed name
    expected=$(printf '%s\n' SHA256SUMS update.exe "${update_files[@]}" | sort | xargs)
    listed=$(find "$folder" -mindepth 1 -printf '%f\n' | sort | xargs)
    [ "$listed" = "$expected" ] || {
        echo "the release folder holds: $listed"
        return 1
    }
    [ "$(cut -d' ' -f3 "$folder/SHA256SUMS" | xargs)" = "update.exe ${update_files[*]}" ] || {
        echo "SHA256SUMS:"
        cat "$folder/SHA256SUMS"
        return 1
    }
    for name in "${update_files[@]}"; do
        cmp "$payload/$name" "$folder/$name" || return 1
        grep -a -q -x -F "$name $(stat -c %s "$payload/$name") $(sha256sum <"$payload/$name" |
            cut -d' ' -f1)" "$folder/update.exe" || {
            echo "update.exe does not carry $name's size and digest"
            return 1
        }
    done
}

# --- signed ---
signed=$work/signed/update-$version/update.exe
expect_ok "make release with SIGN_PKCS12 and SIGN_PASSWORD_FILE" release signed \
    SIGN_PKCS12="$work/signer.p12" SIGN_PASSWORD_FILE="$work/password" SIGN_CA_FILE="$work/ca.pem"
last=$(tail -n 1 signed.log)
case $last in
"signed (SHA-256, no timestamp) by "*"CN=Skorel Systems test signer; signature verified")
    pass "last line tells the signer: $last" ;;
*) fail "last line of a signed release: $last" ;;
esac
expect_ok "the release holds the program and the eight files it binds" \
    expect_bound_release "$(dirname "$signed")"
expect_ok "SHA256SUMS checks" bash -c "cd '$(dirname "$signed")' && sha256sum -c SHA256SUMS"
if grep -q "^  bound qmx.pif     23 bytes, sha256 " signed.log; then
    pass "the output names each file bound"
else
    fail "the output of a bound release: $(cat signed.log)"
fi
expect_ok "osslsigncode verify against the throwaway authority" \
    osslsigncode verify -CAfile ca.pem -in "$signed"
expect_fails "osslsigncode verify against the system's authorities only" \
    osslsigncode verify -in "$signed"
expect_ok "the signed file passes the program-file checks" \
    env UPDATE_PROGRAM_FILE="$signed" "$source_dir/tools/wine-run" "$wine_root" "$program_tests" \
    --gtest_filter='ProgramFile.*:VersionResource.*'
expect_ok "signature removed" osslsigncode remove-signature -in "$signed" -out removed.exe
expect_same_file "the signed file is the built file plus its signature" removed.exe "$built"

export SIGN_PASSWORD="throwaway pass"
expect_ok "make release with the password in SIGN_PASSWORD" release from-environment \
    SIGN_PKCS12="$work/signer.p12" SIGN_CA_FILE="$work/ca.pem"
unset SIGN_PASSWORD
expect_ok "signed with the password from the environment: verifies" \
    osslsigncode verify -CAfile ca.pem -in "from-environment/update-$version/update.exe"

# --- a key on a token, through PKCS#11: SoftHSM's software token stands in for the hardware ---
readonly softhsm_module=/usr/lib/softhsm/libsofthsm2.so
put_key_on_a_token() {
    mkdir -p token/objects &&
        printf '%s\n' "directories.tokendir = $work/token/objects" "objectstore.backend = file" \
            >token/softhsm2.conf &&
        softhsm2-util --init-token --free --label signing --pin 2468 --so-pin 1357 &&
        openssl pkcs8 -topk8 -nocrypt -in signer.key -out token/signer.p8 &&
        softhsm2-util --import token/signer.p8 --token signing --label signer --id 01 \
            --pin 2468 &&
        cat signer.pem ca.pem >token/chain.pem && printf '2468' >token/pin
}
export SOFTHSM2_CONF=$work/token/softhsm2.conf
expect_ok "the signer's key put on a software token" put_key_on_a_token
on_token=$work/on-token/update-$version/update.exe
expect_ok "make release with SIGN_PKCS11_MODULE, SIGN_KEY and SIGN_CERT" release on-token \
    SIGN_PKCS11_MODULE="$softhsm_module" SIGN_KEY="pkcs11:token=signing;object=signer;type=private" \
    SIGN_CERT="$work/token/chain.pem" SIGN_PASSWORD_FILE="$work/token/pin" SIGN_CA_FILE="$work/ca.pem"
expect_ok "signed with the token's key: verifies against the throwaway authority" \
    osslsigncode verify -CAfile ca.pem -in "$on_token"
expect_ok "token's signature removed" osslsigncode remove-signature -in "$on_token" \
    -out token/removed.exe
expect_same_file "the token-signed file is the built file plus its signature" token/removed.exe \
    "$built"
unset SOFTHSM2_CONF

# --- timestamped, by a time-stamping service of the test's own ---
make_time_stamping_service() {
    mkdir -p tsa && printf '01\n' >tsa/serial &&
        printf '%s\n' "[tsa]" "default_tsa = throwaway" "[throwaway]" "serial = $work/tsa/serial" \
            "crypto_device = builtin" "signer_digest = sha256" "default_policy = 1.2.3.4.1" \
            "digests = sha256, sha384, sha512" "accuracy = secs:1" "ordering = no" \
            "tsa_name = no" "ess_cert_id_chain = no" "ess_cert_id_alg = sha256" >tsa/tsa.cnf &&
        openssl req -newkey rsa:2048 -nodes -keyout tsa/tsa.key -out tsa/tsa.csr \
            -subj "/CN=Throwaway time-stamping service" &&
        printf '%s\n' "basicConstraints=critical,CA:false" \
            "keyUsage=critical,digitalSignature" "extendedKeyUsage=critical,timeStamping" \
            >tsa/tsa.ext &&
        openssl x509 -req -in tsa/tsa.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
            -extfile tsa/tsa.ext -out tsa/tsa.pem
}
expect_ok "time-stamping service's certificate made" make_time_stamping_service
"$here/local_tsa.py" "$work/tsa" 2>tsa/service.log &
tsa_process=$!
trap 'kill $tsa_process 2>/dev/null' EXIT
# It writes its port once it listens; starting Python takes well under a second here.
for _ in $(seq 50); do [ -s tsa/port ] && break; sleep 0.1; done
if [ -s tsa/port ]; then
    pass "time-stamping service listens on port $(cat tsa/port)"
    expect_ok "make release with TIMESTAMP_URL" release timestamped \
        SIGN_PKCS12="$work/signer.p12" SIGN_PASSWORD_FILE="$work/password" \
        SIGN_CA_FILE="$work/ca.pem" TIMESTAMP_CA_FILE="$work/ca.pem" \
        TIMESTAMP_URL="http://127.0.0.1:$(cat tsa/port)"
    last=$(tail -n 1 timestamped.log)
    case $last in
    "signed (SHA-256, timestamped by http://127.0.0.1:"*) pass "last line tells the timestamp" ;;
    *) fail "last line of a timestamped release: $last" ;;
    esac
    stamped=timestamped/update-$version/update.exe
    osslsigncode verify -CAfile ca.pem -TSA-CAfile ca.pem -in "$stamped" >stamped.verify 2>&1
    if grep -q "^Timestamp Server Signature verification: ok" stamped.verify; then
        pass "the timestamp verifies: $(grep -m1 'Timestamp time' stamped.verify | xargs)"
    else
        fail "timestamp of $stamped:"$'\n'"$(cat stamped.verify)"
    fi
else
    fail "time-stamping service did not start: $(cat tsa/service.log)"
fi
kill $tsa_process

# The hash Authenticode signs leaves out the header's checksum and the signature's own
# directory entry; every other byte counts.
file_offset_of() {
    echo $((16#$(i686-w64-mingw32-objdump -h "$signed" | awk -v s="$1" '$2 == s { print $6 }')))
}
changed_byte_fails() {
    local what=$1 offset=$2 copy="changed-$1.exe" byte
    cp "$signed" "$copy"
    byte=$(od -An -tu1 -j "$offset" -N1 "$copy" | tr -d ' ')
    printf '%b' "\\$(printf %03o $(((byte + 1) % 256)))" |
        dd of="$copy" bs=1 seek="$offset" conv=notrunc status=none
    if cmp -s "$signed" "$copy"; then
        fail "byte at $offset ($what) not changed"
        return
    fi
    expect_fails "one byte changed after signing ($what, offset $offset) fails verification" \
        osslsigncode verify -CAfile ca.pem -in "$copy"
}
changed_byte_fails code $(($(file_offset_of .text) + 256))
changed_byte_fails resources $(($(file_offset_of .rsrc) + 64))
changed_byte_fails "PE header" 2
read -r table_offset table_size < <(
    i686-w64-mingw32-objdump -p "$signed" | awk '/Security Directory/ { print $3, $4 }')
changed_byte_fails signature $((16#$table_offset + 16#$table_size / 2))

# --- unsigned ---
unsigned=$work/unsigned/update-$version/update.exe
expect_ok "make release without a key" release unsigned
last=$(tail -n 1 unsigned.log)
case $last in
"NOT SIGNED"*) pass "last line says it is not signed: $last" ;;
*) fail "last line of an unsigned release: $last" ;;
esac
expect_same_file "the unsigned release is the built file" "$unsigned" "$built"
expect_same_file "a release bound to the tests' files is the program the tests run bound to them" \
    "$unsigned" "$build/tests/bound/update.exe"
expect_ok "unsigned SHA256SUMS checks" \
    bash -c "cd '$(dirname "$unsigned")' && sha256sum -c SHA256SUMS"

# --- unbound, on purpose; and no files named ---
expect_ok "make release with PAYLOAD=none" release unbound PAYLOAD=none
last=$(tail -n 1 unbound.log)
case $last in
"NOT SIGNED"*"; NOT BOUND: made with PAYLOAD=none"*) pass "last line says it binds no files: $last" ;;
*) fail "last line of an unbound release: $last" ;;
esac
listed=$(find "unbound/update-$version" -mindepth 1 -printf '%f\n' | sort | xargs)
if [ "$listed" = "SHA256SUMS update.exe" ]; then
    pass "an unbound release holds the program alone"
else
    fail "an unbound release holds: $listed"
fi
expect_same_file "an unbound release's program is the development build's" \
    "unbound/update-$version/update.exe" "$build/update.exe"
if release_make -C "$source_dir" release RELEASE_BUILD="$build" DIST="$work/no-payload" \
    >no-payload.log 2>&1; then
    fail "make release without PAYLOAD succeeded"
elif grep -q "give PAYLOAD=folder" no-payload.log; then
    pass "make release without PAYLOAD is refused, naming the variable"
else
    fail "make release without PAYLOAD said: $(cat no-payload.log)"
fi
[ -e no-payload ] && fail "a release without PAYLOAD left $work/no-payload"
mkdir -p partial && cp "$payload"/* partial/ && rm partial/qq
expect_fails "make release with a PAYLOAD that lacks a file" release partial-release \
    PAYLOAD="$work/partial"
if grep -q "eight files: missing: qq\$" partial-release.log; then
    pass "the refusal names the missing file"
else
    fail "make release with qq missing said: $(cat partial-release.log)"
fi
[ -e partial-release ] && fail "a release of a partial folder left $work/partial-release"

# --- refused ---
printf 'not the password\n' >wrong-password
expect_fails "make release with a wrong password" release wrong \
    SIGN_PKCS12="$work/signer.p12" SIGN_PASSWORD_FILE="$work/wrong-password"
if [ -z "$(ls -A wrong 2>/dev/null)" ]; then pass "a failed signing leaves no release"; else
    fail "a failed signing left: $(ls -A wrong)"
fi
expect_fails "make release with SIGN_PASSWORD on make's command line" release on-command-line \
    SIGN_PKCS12="$work/signer.p12" SIGN_PASSWORD="throwaway pass"
if grep -q "SIGN_PASSWORD on make's command line" on-command-line.log; then
    pass "the refusal says why"
else
    fail "refusal of a password on the command line: $(tail -n 1 on-command-line.log)"
fi
[ -e on-command-line ] && fail "a refused release left $work/on-command-line"

finish
