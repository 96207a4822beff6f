# Olvex: top-level convenience targets.
#   make run   - install missing packages, build, run the example membrane model
#   make test  - install missing packages, build, run every test
#   make test-sanitize - build in $(SANITIZE_BUILD_DIR) with the address and
#                undefined-behaviour sanitizers and run every test there
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_TYPE ?= Release
EXAMPLE ?= examples/membrane/membrane.dat
RUN_DIR ?= $(BUILD_DIR)/run
SANITIZE_BUILD_DIR ?= build-sanitize

.PHONY: deps build run test test-sanitize clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	@cd $(RUN_DIR) && $(abspath $(BUILD_DIR))/olvex $(abspath $(EXAMPLE))
	@echo "Results of $(EXAMPLE) are in $(RUN_DIR)/ (out.log, out.err and the result files)."

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Unoptimized: it builds in a fraction of the time, and a fatal exit's leak
# check still finds the objects that only the callers' frames point to.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DOLVEX_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD_DIR) -j $(JOBS)
	@cd $(SANITIZE_BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR)
