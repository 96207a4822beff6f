# Olvex: top-level convenience targets.
#   make run   - install missing packages, build the program, run the example
#                membrane model and show the value to check
#   make test  - install missing packages, build the program and every test,
#                run every test
#   make test-sanitize - build olvex and every test program once more with
#                the address, leak and undefined-behaviour sanitizers and run
#                every test with them but the long numerical runs (label
#                "long"), which `make test` runs
#   make test-sanitize-all - the same with the long runs, for a change to
#                memory handling
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_TYPE ?= Release
EXAMPLE ?= examples/membrane/membrane.dat
RUN_DIR ?= $(BUILD_DIR)/run

.PHONY: deps configure program build run test sanitize-build test-sanitize test-sanitize-all clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DOLVEX_SANITIZE=OFF >/dev/null

# The program alone: what `make run` needs.
program: configure
	@echo "Building the olvex program in $(BUILD_DIR)/ on $(JOBS) cores (the first build takes a few minutes)."
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target olvex

# The program and every test program.
build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: program
	@rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	@cd $(RUN_DIR) && $(abspath $(BUILD_DIR))/olvex $(abspath $(EXAMPLE))
	@bash scripts/show-run.sh $(EXAMPLE) $(RUN_DIR)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE sanitized

# The sanitized half, in the same build folder: the library and olvex built
# once more with the sanitizers (sanitized/olvex), and every test program
# linked once more against them (test_*_sanitized) from the test code the
# plain build compiled.
sanitize-build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DOLVEX_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test-sanitize: sanitize-build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L sanitized -LE long

test-sanitize-all: sanitize-build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L sanitized

clean:
	rm -rf $(BUILD_DIR)
