# Entry points; each does its own set-up on a fresh Debian machine.
# The shipped program is the 32-bit one, built on every machine (a cross build runs no 32-bit
# code). What runs Windows code (tests, demo, benchmarks) runs it under Wine: the 32-bit build
# under 32-bit Wine where the machine runs 32-bit x86 code, else the same sources built for
# x86_64 under 64-bit Wine. tools/machine-arch finds out by trying; ARCH=x86_64 forces the
# 64-bit path on any machine.
BUILD := build/win32
TOOLCHAIN := cmake/mingw-i686.cmake
BUILD64 := build/win64
TOOLCHAIN64 := cmake/mingw-x86_64.cmake

MACHINE_ARCH := $(shell tools/machine-arch)
ARCH ?= $(MACHINE_ARCH)
ifeq ($(ARCH),x86_64)
RUN_BUILD := $(BUILD64)
else ifeq ($(ARCH),i686)
RUN_BUILD := $(BUILD)
else
$(error ARCH is i686 or x86_64, not "$(ARCH)")
endif

.PHONY: build build-run test soak demo bench bench-check bench-startup size deps clean

# Tests run side by side, three per core: most of a test's time is spent waiting for Wine, the
# X server or the program under test, not computing (2 cores: 103 s at three a core, 124 s at
# two, 212 s at one). Each takes a Wine prefix of its own, and the window tests of one display
# run one at a time.
JOBS ?= $(shell echo $$((3 * $$(nproc))))
N ?= 10
CTEST_ARGS = -j$(JOBS)

# The first line of every command that runs Windows code: which path it takes, and why; $(2)
# is said of the 64-bit path.
define say_path
	@if [ "$(ARCH)" = i686 ] && [ "$(MACHINE_ARCH)" = x86_64 ]; then \
	    echo "this machine runs no 32-bit code: ARCH=i686 cannot run here (leave ARCH unset)"; \
	    exit 1; \
	elif [ "$(ARCH)" = i686 ]; then \
	    echo "this machine runs 32-bit code: $(1) the shipped 32-bit build under 32-bit Wine"; \
	elif [ "$(MACHINE_ARCH)" = x86_64 ]; then \
	    echo "this machine runs no 32-bit code: $(1) the 64-bit build of the same sources" \
	        "under 64-bit Wine$(2)"; \
	else \
	    echo "ARCH=x86_64: $(1) the 64-bit build of the same sources under 64-bit Wine" \
	        "(this machine runs 32-bit code too)$(2)"; \
	fi
endef

deps:
	@tools/install-deps.sh $(ARCH)

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release

$(BUILD64)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD64) -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN64) -DCMAKE_BUILD_TYPE=Release \
	    -DSHIPPED_PROGRAM=$(abspath $(BUILD))/update.exe

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(shell nproc)

# The build whose programs run: the shipped one, or beside it the 64-bit one.
build-run: build $(RUN_BUILD)/CMakeCache.txt
	cmake --build $(RUN_BUILD) -j$(shell nproc)

test:
	$(call say_path,the tests run,; the shipped 32-bit file is checked by its bytes)
	@$(MAKE) --no-print-directory build-run
	cd $(RUN_BUILD) && ctest --output-on-failure $(CTEST_ARGS)

# The whole suite N times on one build; tells how often each test failed.
soak:
	$(call say_path,the tests run,; the shipped 32-bit file is checked by its bytes)
	@$(MAKE) --no-print-directory build-run
	tools/soak $(RUN_BUILD) $(N) $(CTEST_ARGS)

bench:
	$(call say_path,the search benchmark and its bare loop run)
	@$(MAKE) --no-print-directory build-run
	cmake --build $(RUN_BUILD) --target search_bench
	tools/wine-run $(RUN_BUILD)/wine-bench $(RUN_BUILD)/tools/search_bench.exe
	tools/wine-run $(RUN_BUILD)/wine-bench --remove

demo:
	$(call say_path,the demo runs)
	@$(MAKE) --no-print-directory build-run
	@tools/demo.sh $(RUN_BUILD)

# What the check of a bound program's files costs, against the run without it.
bench-check:
	$(call say_path,the check's benchmark runs)
	@$(MAKE) --no-print-directory build-run
	tools/bench-check $(RUN_BUILD)

clean:
	rm -rf build

# Start-up time beside the smallest window program, and the shipped file's size.
bench-startup:
	$(call say_path,the start-up benchmark runs,; it prints the shipped 32-bit file's size)
	@$(MAKE) --no-print-directory build-run
	tools/bench-startup $(RUN_BUILD) $(BUILD)/update.exe

# The program file's size: its sections and the object files that take the most of it.
size: build
	tools/program-size $(BUILD)

# ---- Release ------------------------------------------------------------------------------
# make release PAYLOAD=folder: builds update.exe in a folder of its own with the update's eight
# files of that folder bound into it, and writes dist/update-VERSION/ with it, the eight files
# and SHA256SUMS; signs it when given a key (README, "Releasing"). PAYLOAD=none binds none.
# The variables go to tools/release through the environment; the password only from a file or
# the environment.
RELEASE_BUILD ?= build/release
DIST ?= dist
SIGN_VARIABLES := SIGN_PKCS12 SIGN_PASSWORD_FILE SIGN_PKCS11_MODULE SIGN_KEY SIGN_CERT \
	TIMESTAMP_URL SIGN_CA_FILE TIMESTAMP_CA_FILE
export PAYLOAD $(SIGN_VARIABLES)

.PHONY: release
release: deps
	@tools/release $(RELEASE_BUILD) $(DIST)
