# make run   builds and starts the program
# make test  builds and runs every test
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: deps configure build run test bench clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@$(BUILD)/bin/varnola

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} \
		ctest --output-on-failure -j $$(nproc)

# The benchmarks, in a release build of their own.
bench:
	@$(MAKE) --no-print-directory build BUILD=build-bench BUILD_TYPE=Release
	@QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} build-bench/bin/varnola_bench
	@python3 bench/plist_peer.py

clean:
	rm -rf $(BUILD) build-asan build-bench
