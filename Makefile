# Thin wrappers over CMake and CTest. `make run` and `make test` install what is
# missing first, so both work on a fresh Debian 12 machine.
BUILD ?= build
JOBS ?= $(shell nproc)
RUN_DIR := $(BUILD)/run
RELEASE_BUILD := $(BUILD)/release
DIST_DIR := $(abspath $(BUILD))/dist
# The debootstrapped Debian 12 that dist-check and deb-check share.
FRESH_DIR := $(abspath $(BUILD))/fresh-debian

.PHONY: all build deps configure run test bench dist dist-check deb deb-check clean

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

bench: build
	cd $(BUILD) && ctest -L bench --output-on-failure --verbose

# The release archive in $(DIST_DIR), from a Release build of its own.
dist: deps
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DHUEVIX_DIST_DIR=$(DIST_DIR) >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target dist -- --no-print-directory

# Unpacks and runs the archive on a fresh minimal Debian 12 (needs root and a
# few minutes); not part of `make test`.
dist-check: dist
	scripts/dist-check $(DIST_DIR) $(FRESH_DIR)

# Installs the Debian package with apt on a fresh minimal Debian 12 and runs
# it from its desktop entry (needs root and a few minutes); not part of
# `make test`.
deb-check: deb
	scripts/deb-check $(BUILD)/deb $(FRESH_DIR)

# The Debian package in $(BUILD)/deb, built by debhelper from a copy of the
# source, and checked by lintian.
deb: deps
	@scripts/make-deb $(BUILD)/deb

clean:
	rm -rf $(BUILD)
