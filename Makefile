# Entry points; each does its own set-up on a fresh Debian machine.
BUILD := build/win32
TOOLCHAIN := cmake/mingw-i686.cmake

.PHONY: build test soak demo bench deps clean

# Tests run side by side, three per core: most of a test's time is spent waiting for Wine, the
# X server or the program under test, not computing (2 cores: 103 s at three a core, 124 s at
# two, 212 s at one). Each takes a Wine prefix of its own, and the window tests of one display
# run one at a time.
JOBS ?= $(shell echo $$((3 * $$(nproc))))
N ?= 10
CTEST_ARGS = -j$(JOBS)

deps:
	@tools/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j2

test: build
	cd $(BUILD) && ctest --output-on-failure $(CTEST_ARGS)

# The whole suite N times on one build; tells how often each test failed.
soak: build
	tools/soak $(BUILD) $(N) $(CTEST_ARGS)

bench: build
	cmake --build $(BUILD) --target search_bench
	tools/wine-run $(BUILD)/wine-bench $(BUILD)/tools/search_bench.exe
	tools/wine-run $(BUILD)/wine-bench --remove

demo: build
	@tools/demo.sh $(BUILD)

clean:
	rm -rf build

# Start-up time beside the smallest window program, and the program file size.
.PHONY: bench-startup
bench-startup: build
	tools/bench-startup $(BUILD)

# The program file's size: its sections and the object files that take the most of it.
.PHONY: size
size: build
	tools/program-size $(BUILD)

# ---- Release ------------------------------------------------------------------------------
# make release: builds update.exe in a folder of its own and writes dist/update-VERSION/ with
# it and SHA256SUMS; signs it when given a key (README, "Releasing"). The key's variables go
# to tools/release through the environment; the password only from a file or the environment.
RELEASE_BUILD ?= build/release
DIST ?= dist
SIGN_VARIABLES := SIGN_PKCS12 SIGN_PASSWORD_FILE SIGN_PKCS11_MODULE SIGN_KEY SIGN_CERT \
	TIMESTAMP_URL SIGN_CA_FILE TIMESTAMP_CA_FILE
export $(SIGN_VARIABLES)

.PHONY: release
release: deps
	@tools/release $(RELEASE_BUILD) $(DIST)
