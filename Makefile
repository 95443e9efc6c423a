# The two set-up commands (see README.md): `make play` and `make test`. Each installs what it needs first.
JOBS ?= $(shell nproc)
ASAN_DIR := build/asan
RELEASE_DIR := build/release
WEB_DIR := build/web

.PHONY: play test bench soak fuzz deps web web-build

deps:
	@scripts/install-deps

# The suite runs twice: under the sanitizers (a use of a returned stack frame is caught too), then
# on the Release build `make play` uses. Warnings are errors in both. The web page is built first
# (make web-build) so that both suites play it in headless Chromium.
test: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DTORVALO_SANITIZE=ON -DTORVALO_WERROR=ON -DTORVALO_REQUIRE_TEST_DEPS=ON -DTORVALO_WEB_REQUIRED=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	$(MAKE) web-build WEB_ASSETS=$(CURDIR)/$(ASAN_DIR)/assets
	ASAN_OPTIONS=$${ASAN_OPTIONS:+$$ASAN_OPTIONS:}detect_stack_use_after_return=1 \
	  ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DTORVALO_WERROR=ON -DTORVALO_REQUIRE_TEST_DEPS=ON -DTORVALO_WEB_REQUIRED=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	ctest --test-dir $(RELEASE_DIR) --output-on-failure -j $(JOBS)

# Every benchmark, then one table of the figures with their goals (scripts/bench-table). The
# service benchmark seeds its million matches once (about a minute) and keeps them in the build.
BENCH_OUT := $(RELEASE_DIR)/bench-results
bench: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target benchmarks desktop_benchmarks service_bench torvalo_server
	rm -rf $(BENCH_OUT) && mkdir -p $(BENCH_OUT)
	-$(RELEASE_DIR)/bin/benchmarks --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
	  --benchmark_out=$(BENCH_OUT)/benchmarks.json --benchmark_out_format=json
	-$(RELEASE_DIR)/bin/desktop_benchmarks --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
	  --benchmark_out=$(BENCH_OUT)/desktop.json --benchmark_out_format=json
	-$(RELEASE_DIR)/bin/service_bench | tee $(BENCH_OUT)/service.txt
	$(MAKE) web-build WEB_ASSETS=$(CURDIR)/$(RELEASE_DIR)/assets
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target web_test_modules driver
	-scripts/bench-driver $(RELEASE_DIR)/bin/driver $(BENCH_OUT)/driver.json --assets $(RELEASE_DIR)/assets
	-NODE_PATH=$(CURDIR)/$(RELEASE_DIR)/tests/web/node/node_modules TORVALO_SERVER=$(CURDIR)/$(RELEASE_DIR)/bin/torvalo-server \
	  TORVALO_CARSERVER_DIR=$(CURDIR)/$(RELEASE_DIR)/carserver TORVALO_WEB_DIR=$(CURDIR)/$(WEB_DIR)/play \
	  TORVALO_WEB_ARTIFACTS=$(BENCH_OUT)/web-artifacts node tests/web/bench.js --out $(BENCH_OUT)/web.json
	scripts/bench-table $(BENCH_OUT)

# Many players at once: 200 headless players play matches against the service, on SQLite (one
# service process) and on PostgreSQL (two); SOAK_SECONDS of play in all, shared by the two. Every
# service verifies every round with the build's referee (SOAK_REFEREE= plays unverified).
SOAK_SECONDS ?= 300
SOAK_REFEREE ?= --referee $(RELEASE_DIR)/bin/torvalo-referee --referee-assets $(RELEASE_DIR)/assets
soak: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target driver torvalo_server torvalo-referee assets
	scripts/soak $(RELEASE_DIR) --seconds $(SOAK_SECONDS) $(SOAK_REFEREE)

# Every fuzz target under libFuzzer for FUZZ_SECONDS each (default 180), FUZZ_JOBS at once (default
# 4), then one table of executions, speed and coverage (scripts/fuzz; make fuzz FUZZ_SECONDS=20).
fuzz: deps
	scripts/fuzz

play: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	scripts/play $(RELEASE_DIR)

# The game in the browser: the native Release build makes the art pack and the service, scripts/web-deps
# the seven libraries for WebAssembly (once), emscripten the page in $(WEB_DIR)/play; then the service
# serves it (scripts/play-web prints the address; WEB_LISTEN=0.0.0.0:8765 for a phone on the network).
WEB_ENV := NODE_PATH=/usr/share/nodejs
web: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target assets torvalo_server
	$(MAKE) web-build WEB_ASSETS=$(CURDIR)/$(RELEASE_DIR)/assets
	scripts/play-web $(RELEASE_DIR) $(WEB_DIR)

# The page alone, from the art pack in WEB_ASSETS (a native build's assets folder); `make test` runs it
# before the suites, whose browser cases play it.
WEB_ASSETS ?= $(CURDIR)/$(RELEASE_DIR)/assets
web-build:
	scripts/web-deps $(WEB_DIR)
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=Release -DTORVALO_WERROR=ON \
	  -DTORVALO_WEB_DEPS=$(CURDIR)/$(WEB_DIR)/web-deps/prefix -DTORVALO_NATIVE_ASSETS=$(WEB_ASSETS)
	$(WEB_ENV) cmake --build $(WEB_DIR) -j $(JOBS)
