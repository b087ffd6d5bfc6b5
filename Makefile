# Thin wrapper around CMake. `make` builds into build/, `make test` runs every
# test, `make demo` runs the status program on the bundled example board,
# `make bench` builds in release mode into build-release/ and prints the
# benchmark table (`make bench BENCH_SIZES=10M` for a quick run; see
# scripts/bench for the sizes and the other settings). `make demo
# DATE="2027-01-02 08:30"` runs the demo board again at that moment (a later
# month shows the monthly rollover). `make install PREFIX=/usr/local
# DESTDIR=...` installs the programs, their manual pages and the examples
# below DESTDIR/PREFIX; `make package` builds the Debian package in build/.
BUILD_TYPE ?= RelWithDebInfo
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BENCH_BUILD_DIR ?= build-release
BENCH_SIZES ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure test demo bench install package format clean

all: deps configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory

deps:
	@scripts/install-deps

configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

test: all
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

demo: all
	scripts/demo $(BUILD_DIR) "$(DATE)"

bench: deps
	@cmake -S . -B $(BENCH_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BENCH_BUILD_DIR) -j $(JOBS) --target bench_programs -- --no-print-directory
	BENCH_SIZES="$(BENCH_SIZES)" scripts/bench $(BENCH_BUILD_DIR)

install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

package: all
	cd $(BUILD_DIR) && cpack -G DEB

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf $(BUILD_DIR)
