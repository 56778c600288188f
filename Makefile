# Thin wrappers over CMake and CTest. `make run` and `make test` install what is
# missing first, so both work on a fresh Debian 12, 13 or testing machine.
BUILD ?= build
JOBS ?= $(shell nproc)
RUN_DIR := $(BUILD)/run
RELEASE_BUILD := $(BUILD)/release
DIST_DIR := $(abspath $(BUILD))/dist
# The debootstrapped Debian systems that test-on, dist-check and deb-check
# share, one base per release.
FRESH_DIR := $(abspath $(BUILD))/fresh-debian
# The Debian release those prove the program on: this machine's own unless
# named (SUITE=trixie, SUITE=forky).
HOST_SUITE := $(shell . /etc/os-release 2>/dev/null && [ "$$ID" = debian ] && echo "$$VERSION_CODENAME")
SUITE ?= $(or $(HOST_SUITE),bookworm)

.PHONY: all build deps configure run test test-on bench dist dist-check deb deb-check clean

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

# `make test` on a fresh minimal Debian of $(SUITE), from a clone of the
# current commit, after the README's set-up there; the tests in a network of
# their own (needs root and 10 to 20 minutes).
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
