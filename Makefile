# Thin wrappers over CMake and CTest. `make run` and `make test` install what is
# missing first, so both work on a fresh Debian 12 machine.
BUILD ?= build
JOBS ?= $(shell nproc)
RUN_DIR := $(BUILD)/run

.PHONY: all build deps configure run test bench clean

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

clean:
	rm -rf $(BUILD)
