# Olvex: top-level convenience targets.
#   make run   - install missing packages, build the program, run the example
#                membrane model and show the value to check
#   make test  - install missing packages, build the program and every test,
#                run every test
#   make test-sanitize - build in $(SANITIZE_BUILD_DIR) with the address,
#                leak and undefined-behaviour sanitizers and run every test
#                there but the long numerical runs (label "long"), which
#                `make test` runs
#   make test-sanitize-all - the same with the long runs, for a change to
#                memory handling
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_TYPE ?= Release
EXAMPLE ?= examples/membrane/membrane.dat
RUN_DIR ?= $(BUILD_DIR)/run
SANITIZE_BUILD_DIR ?= build-sanitize

.PHONY: deps configure program build run test sanitize-build test-sanitize test-sanitize-all clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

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
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The program at -O1 (the build type Sanitize, see CMakeLists.txt), the test
# code and the input grammars unoptimized.
sanitize-build: deps
	@cmake -S . -B $(SANITIZE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Sanitize -DOLVEX_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD_DIR) -j $(JOBS)

test-sanitize: sanitize-build
	@cd $(SANITIZE_BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE long

test-sanitize-all: sanitize-build
	@cd $(SANITIZE_BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR)
