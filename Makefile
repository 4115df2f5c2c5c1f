# Entry points; each does its own set-up on a fresh Debian machine.
BUILD := build/win32
TOOLCHAIN := cmake/mingw-i686.cmake

.PHONY: build test demo bench deps clean

deps:
	@tools/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j2

test: build
	cd $(BUILD) && ctest --output-on-failure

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
