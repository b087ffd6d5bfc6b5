# Thin wrapper around CMake. `make` builds the three programs into build/,
# `make test` builds and runs every test, `make demo` runs the status
# program on the bundled example board,
# `make bench` builds in release mode into build-release/ and prints the
# benchmark table, a column for one core, two and all it may use
# (`taskset -c 0-3 make bench` for four; `make bench BENCH_SIZES=10M` for a
# quick run; see scripts/bench for the sizes and the other settings). `make demo
# ROLLOVER=1` runs the demo board again on the first day of the next month
# (the monthly rollover); `make demo DATE="2027-01-02 08:30"` at a chosen
# moment. `make install PREFIX=/usr/local
# DESTDIR=...` installs the programs (release, stripped), their manual
# pages and the examples below DESTDIR/PREFIX, `make uninstall` removes
# them; `make package` builds the Debian package of that release in
# build-release/.
# ARCH=arm64 does the same for 64-bit ARM (a Raspberry Pi and the like) in
# build-arm64/ and build-arm64-release/: `make cross ARCH=arm64` builds the
# programs and the tests with Debian's cross compiler
# (cmake/aarch64-linux-gnu.cmake), `make test ARCH=arm64` runs the tests
# under qemu-user, `make package ARCH=arm64` builds
# vantole_<version>_arm64.deb, `make bench ARCH=arm64` compares the vector
# and portable line-end searches and block parse passes under emulation
# (scripts/bench-cross).
# `make check-hard` runs the long fault, kill and concurrency sweeps and a
# fuzz smoke. `make fuzz` runs every fuzz target for FUZZ_SECONDS (below).
BUILD_TYPE ?= RelWithDebInfo
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_BUILD_DIR ?= build-release
BENCH_BUILD_DIR ?= $(RELEASE_BUILD_DIR)
BENCH_SIZES ?=
PREFIX ?= /usr/local
DESTDIR ?=
# The machine to build for: empty (or the host's) for this one, arm64 for
# the cross build.
ARCH ?=
CROSS_ARCHES := arm64
ifneq ($(filter-out $(CROSS_ARCHES) $(shell dpkg --print-architecture 2>/dev/null),$(ARCH)),)
  $(error ARCH=$(ARCH): no cross build for it (one of: $(CROSS_ARCHES)))
endif
ifeq ($(filter cross,$(MAKECMDGOALS)):$(filter $(CROSS_ARCHES),$(ARCH)),cross:)
  $(error make cross needs ARCH (one of: $(CROSS_ARCHES)))
endif
ifneq ($(filter $(CROSS_ARCHES),$(ARCH)),)
  CROSS := $(ARCH)
  BUILD_DIR := build-$(ARCH)
  RELEASE_BUILD_DIR := build-$(ARCH)-release
  TOOLCHAIN_arm64 := cmake/aarch64-linux-gnu.cmake
  CROSS_OPTIONS := -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN_$(ARCH))
endif

.PHONY: all cross deps configure test test-sanitize check-hard fuzz fuzz-merge demo bench install uninstall package format clean

# The sets of Debian packages (scripts/install-deps) that the goals on the
# command line need: the build's alone for `make`, `make demo` and `make
# install`, and the set of each goal that runs tests, fuzzers, benchmarks
# or packaging besides.
DEPS_SETS := $(strip build \
  $(if $(filter test test-sanitize check-hard,$(MAKECMDGOALS)),test) \
  $(if $(filter fuzz fuzz-%,$(MAKECMDGOALS)),fuzz) \
  $(if $(filter bench,$(MAKECMDGOALS)),bench) \
  $(if $(filter package,$(MAKECMDGOALS)),package) \
  $(CROSS))
# What `make` builds: the three programs and the log generator the demo
# runs. The goals that run the tests build everything.
PROGRAM_TARGETS := vantole pellidor lumivard mklog
BUILD_TARGETS := $(if $(filter test check-hard cross,$(MAKECMDGOALS)),all,$(PROGRAM_TARGETS))

all: deps configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(BUILD_TARGETS) -- --no-print-directory

# The cross build: the three programs and the whole test suite.
cross: all

deps:
	@scripts/install-deps $(DEPS_SETS)

configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)$(if $(CROSS_OPTIONS), $(CROSS_OPTIONS)) >/dev/null

test: all
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-sanitize/, then the tests of the threads (the range scans, the
# parallel archive, the console's painter) built with ThreadSanitizer in
# build-tsan/.
TSAN_TESTS ?= RangeScan|LogRanges|LargeTrim|ALargeLog|Console|Painter|ZipArchive|ParallelDeflate|Terminal
test-sanitize: deps
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address >/dev/null
	@cmake --build build-sanitize -j $(JOBS) -- --no-print-directory
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS) -- --no-print-directory
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The fault, kill and concurrency sweeps (tests/sweeps/) on a tmpfs where
# one can be mounted, then a short fuzz smoke: one line of figures per
# sweep, and the time in all (scripts/check-hard).
check-hard: all
	@scripts/check-hard $(BUILD_DIR)

# Every fuzz target (fuzz/<name>.cc) built with clang, libFuzzer,
# AddressSanitizer (LeakSanitizer on) and UndefinedBehaviorSanitizer in
# build-fuzz/, then run for FUZZ_SECONDS each with the log's dictionary
# (scripts/run-fuzz), from the committed corpus, which it only reads. An
# input that crashes a target, or trips a sanitizer, is copied into
# fuzz/regressions/<name>/, which `make test` replays, and the target
# fails. `make fuzz-merge` does the same and then keeps the smallest new
# inputs that add coverage in fuzz/corpus/<name>/found, beside the seeds,
# for a commit. FUZZ_TARGETS picks some; inputs are at most FUZZ_MAX_LEN
# bytes.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= $(basename $(notdir $(filter-out fuzz/replay_main.cc,$(wildcard fuzz/*.cc))))
FUZZ_MAX_LEN ?= 4096
fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j $(JOBS) -- --no-print-directory \
	  $(addprefix fuzz_,$(FUZZ_TARGETS))
	@scripts/run-fuzz $(FUZZ_MERGE) build-fuzz $(FUZZ_SECONDS) $(FUZZ_MAX_LEN) $(FUZZ_TARGETS)

fuzz-merge:
	@$(MAKE) --no-print-directory fuzz FUZZ_MERGE=--merge

demo: all
	scripts/demo $(BUILD_DIR) "$(DATE)" "$(ROLLOVER)"

ifneq ($(CROSS),)
bench: deps
	@cmake -S . -B $(RELEASE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release$(if $(CROSS_OPTIONS), $(CROSS_OPTIONS)) >/dev/null
	@cmake --build $(RELEASE_BUILD_DIR) -j $(JOBS) --target bench_lf_bits bench_line_block -- --no-print-directory
	scripts/bench-cross $(RELEASE_BUILD_DIR) $(CROSS)
else
bench: deps
	@cmake -S . -B $(BENCH_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BENCH_BUILD_DIR) -j $(JOBS) --target bench_programs -- --no-print-directory
	BENCH_SIZES="$(BENCH_SIZES)" scripts/bench $(BENCH_BUILD_DIR)
endif

# What a user runs: the programs built in release mode in their own build
# directory (the one `make bench` uses), installed stripped. `make
# uninstall`, with the same DESTDIR and PREFIX, removes what the last `make
# install` put there (the list CMake keeps in that build directory).
install: deps
	@cmake -S . -B $(RELEASE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release$(if $(CROSS_OPTIONS), $(CROSS_OPTIONS)) >/dev/null
	@cmake --build $(RELEASE_BUILD_DIR) -j $(JOBS) --target install_files -- --no-print-directory
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD_DIR) --prefix "$(PREFIX)" --strip

uninstall:
	@test -f $(RELEASE_BUILD_DIR)/cmake_uninstall.cmake || \
	  { echo "uninstall: no make install from $(RELEASE_BUILD_DIR)/ to undo" >&2; exit 1; }
	DESTDIR="$(DESTDIR)" cmake -D PREFIX="$(PREFIX)" -P $(RELEASE_BUILD_DIR)/cmake_uninstall.cmake

# The package holds the release build of `make install`, from the same
# build directory, without the invariant checks the tests' build keeps.
package: deps
	@cmake -S . -B $(RELEASE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release$(if $(CROSS_OPTIONS), $(CROSS_OPTIONS)) >/dev/null
	@cmake --build $(RELEASE_BUILD_DIR) -j $(JOBS) --target install_files -- --no-print-directory
	cd $(RELEASE_BUILD_DIR) && cpack -G DEB

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf $(BUILD_DIR)
