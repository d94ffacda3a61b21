# make run   builds and starts the program
# make test  builds and runs every test (CC=clang CXX=clang++ make test: with clang)
# make fuzz  builds the fuzz targets with clang and runs each for FUZZ_SECONDS
# make tsan  builds the post-processing tests with clang and ThreadSanitizer and runs them
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: deps configure build run test bench fuzz tsan format-check clean

deps:
	@scripts/install-deps

# A compiler named in CXX (CC=clang CXX=clang++ make test) builds the folder: one
# that another compiler configured is configured afresh.
configure: deps
	@fresh=; if [ "$(origin CXX)" = environment ] && [ -f $(BUILD)/CMakeCache.txt ] && \
		! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$$(command -v $(CXX))" $(BUILD)/CMakeCache.txt; then \
		fresh=--fresh; fi; \
	cmake $$fresh -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

# Only the program and what it needs, not the tests and benchmarks.
run: configure
	@cmake --build $(BUILD) --target varnola
	@$(BUILD)/bin/varnola

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} \
		ctest --output-on-failure -j $$(nproc)

# The benchmarks, in a release build of their own.
bench:
	@$(MAKE) --no-print-directory build BUILD=build-bench BUILD_TYPE=Release
	@QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} build-bench/bin/varnola_bench \
		--benchmark_filter=-BM_PlistReadSettingsOnce
	@# The settings read once, in a process that has read nothing before.
	@QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} build-bench/bin/varnola_bench \
		--benchmark_filter=BM_PlistReadSettingsOnce
	@python3 bench/plist_peer.py

# The fuzz targets of fuzz/, built with clang in a folder of their own, each run
# for FUZZ_SECONDS from the seeds of fuzz/corpus. What they find new is kept in
# $(FUZZ_BUILD)/corpus, an input that fails in $(FUZZ_BUILD)/crashes.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := plist text_box_record layout_script

define fuzz_run
	@echo "fuzz: $(1), $(FUZZ_SECONDS) s"
	@mkdir -p $(FUZZ_BUILD)/corpus/$(1) $(FUZZ_BUILD)/crashes
	@QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} $(FUZZ_BUILD)/bin/$(1)_fuzzer \
		-max_total_time=$(FUZZ_SECONDS) \
		-artifact_prefix=$(FUZZ_BUILD)/crashes/$(1)- -print_final_stats=1 -print_funcs=0 \
		$(FUZZ_BUILD)/corpus/$(1) fuzz/corpus/$(1)

endef

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVARNOLA_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) --target varnola_fuzzers
	$(foreach target,$(FUZZ_TARGETS),$(call fuzz_run,$(target)))

# The post-processing tests, where the fetches' thread works beside the main
# thread, built with clang and ThreadSanitizer in a folder of their own: only
# their executable, and only their tests run. Qt and glib are not built with
# ThreadSanitizer; .ci/tsan.supp would name what of theirs it must leave out.
TSAN_BUILD ?= build-tsan
TSAN_OPTIONS ?= suppressions=$(CURDIR)/.ci/tsan.supp:halt_on_error=1:second_deadlock_stack=1

tsan: deps
	@CC=clang CXX=clang++ cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		-DVARNOLA_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	@TSAN_OPTIONS="$(TSAN_OPTIONS)" cmake --build $(TSAN_BUILD) --target postprocessing_tests
	@cd $(TSAN_BUILD) && QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} TSAN_OPTIONS="$(TSAN_OPTIONS)" \
		ctest -L '^postprocessing$$' --output-on-failure -j $$(nproc)

# Every C++ file as the repository's .clang-format has it.
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	rm -rf $(BUILD) build-asan build-bench build-fuzz build-tsan
