# Thin wrappers over CMake and CTest. `make run` and `make test` install what is
# missing first, so both work on a fresh Debian 12, 13 or testing machine.
BUILD ?= build
JOBS ?= $(shell nproc)
RUN_DIR := $(BUILD)/run
RELEASE_BUILD := $(BUILD)/release
DEBUG_BUILD := $(BUILD)/debug
DIST_DIR := $(abspath $(BUILD))/dist
# The debootstrapped Debian systems that test-on, dist-check and deb-check
# share, one base per release.
FRESH_DIR := $(abspath $(BUILD))/fresh-debian
# The Debian release those prove the program on: this machine's own unless
# named (SUITE=trixie, SUITE=forky).
HOST_SUITE := $(shell . /etc/os-release 2>/dev/null && [ "$$ID" = debian ] && echo "$$VERSION_CODENAME")
SUITE ?= $(or $(HOST_SUITE),bookworm)

.PHONY: all build deps configure run test test-debug test-on bench dist dist-check deb deb-check clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

# The program finds config.ini and readme.txt through the current folder, so it
# runs in a folder of its own. The shipped files are copied only when missing so
# that the user's saved colour and position survive rebuilds.
run: build
	@mkdir -p $(RUN_DIR)
	@cp -n resources/config.ini resources/readme.txt $(RUN_DIR)/
	@ln -sf ../huevix $(RUN_DIR)/huevix
	cd $(RUN_DIR) && ./huevix

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE bench

# The unit and end-to-end tests again, in a Debug build of their own (Qt's
# inline checks on) under AddressSanitizer and UndefinedBehaviorSanitizer.
# Every report aborts the program, and no test takes an abort for an answer.
# Leaks are checked in the unit tests, where the offscreen platform keeps
# nothing of its own. The end-to-end tests leave them out: Qt's Wayland
# client, its D-Bus thread and Mesa keep memory to the end of the process, and
# as those libraries keep no frame pointers a report names only the library
# that allocated (the clipboard keeper's own Wayland calls look the same), so
# suppressing theirs would hide ours. The benchmarks measure the optimised
# build, and the fuzz targets already run under both sanitizers in `make test`.
SANITIZE := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
SANITIZER_ENV := UBSAN_OPTIONS=print_stacktrace=1:abort_on_error=1 ASAN_OPTIONS=abort_on_error=1
test-debug: deps
	@cmake -S . -B $(DEBUG_BUILD) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=$(SANITIZE)" >/dev/null
	@cmake --build $(DEBUG_BUILD) -j $(JOBS) -- --no-print-directory
	cd $(DEBUG_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -LE 'bench|fuzz' -E '^e2e'
	cd $(DEBUG_BUILD) && $(SANITIZER_ENV):detect_leaks=0 ctest --output-on-failure -j $(JOBS) -R '^e2e'

# `make test` on a fresh minimal Debian of $(SUITE), from a clone of the
# current commit, after the README's set-up there; the tests in a network of
# their own (needs root and a few minutes).
test-on:
	JOBS=$(JOBS) scripts/make-on $(SUITE) $(FRESH_DIR) test

bench: build
	cd $(BUILD) && ctest -L bench --output-on-failure --verbose

# The release archive in $(DIST_DIR), from a Release build of its own.
dist: deps
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DHUEVIX_DIST_DIR=$(DIST_DIR) >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target dist -- --no-print-directory

# Unpacks and runs the archive on a fresh minimal Debian of $(SUITE) (needs
# root and a few minutes); not part of `make test`. For another release than
# this machine's the archive is built on a fresh system of that release.
# Installs the Debian package with apt on a fresh minimal Debian of $(SUITE)
# and runs it from its desktop entry, the same way.
ifeq ($(SUITE),$(HOST_SUITE))
dist-check: dist
	scripts/dist-check $(DIST_DIR) $(FRESH_DIR) $(SUITE)

deb-check: deb
	scripts/deb-check $(BUILD)/deb $(FRESH_DIR) $(SUITE)
else
dist-check:
	JOBS=$(JOBS) scripts/make-on $(SUITE) $(FRESH_DIR) dist $(BUILD)/dist-$(SUITE)
	scripts/dist-check $(BUILD)/dist-$(SUITE) $(FRESH_DIR) $(SUITE)

deb-check:
	JOBS=$(JOBS) scripts/make-on $(SUITE) $(FRESH_DIR) deb $(BUILD)/deb-$(SUITE)
	scripts/deb-check $(BUILD)/deb-$(SUITE) $(FRESH_DIR) $(SUITE)
endif

# The Debian package in $(BUILD)/deb, built by debhelper from a copy of the
# source, and checked by lintian.
deb: deps
	@scripts/make-deb $(BUILD)/deb

clean:
	rm -rf $(BUILD)
