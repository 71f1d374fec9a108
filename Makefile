# A thin wrapper over CMake; `cmake` and `ctest` work directly too.
#   make run [FILE=path]   configure, build the tool alone, and dump FILE (the bundled demo by
#                          default)
#   make test              build and run every test, normally and under ASan+UBSan
#   make test-platforms    build and run every test with Clang and libc++, for Windows under
#                          wine and for WebAssembly under node (.ci/test-platforms)
#   make install [PREFIX=dir] [DESTDIR=dir]
#                          build and install the tool, its man page and the label library
#   make package [MAINTAINER="Name <address>"]
#                          build the Debian package of the tool in build/, and beside it the
#                          Windows zip (pcgdump.exe, README, man page) where MinGW-w64 is found
#   make lint              check formatting, then clang-tidy and cppcheck over the sources
#   make fuzz              build the libFuzzer targets with clang and run each for FUZZ_SECONDS
#                          (the catalogue's too, where the build has SQLite)
#   make corpus            remake the fuzzers' regression corpus in fuzz/regression
#   make bench             build a release build and measure throughput, start-up and memory,
#                          and the catalogue against a script over --json (BENCH_LONG=1: 100,000 files)
#   make web               build the web page, the tool compiled to WebAssembly, in build-web/site
#   make test-web          build the page and the native tool and check the page in a browser

BUILD        ?= build
ASAN_BUILD   ?= build-asan
FUZZ_BUILD   ?= build-fuzz
BENCH_BUILD  ?= build-bench
WEB_BUILD    ?= build-web
LIBCXX_BUILD ?= build-libcxx
WINDOWS_BUILD ?= build-windows
WASM_BUILD   ?= build-wasm
FUZZ_CXX     ?= clang++
FUZZ_SECONDS ?= 60
FILE         ?= examples/demo.pcg
WERROR       ?= OFF
JOBS         ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX       ?= /usr/local

# The Windows build's configuration, the same as .ci/test-platforms gives it.
WINDOWS_CONFIGURE = -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/mingw-w64-x86_64.cmake \
                    -DPCGDUMP_GTEST_SOURCES=/usr/src/googletest

GENERATOR  := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)
# Every build needs RapidJSON's headers, which a fresh machine may lack: install-deps says which
# package it installs and why before it does, and says nothing when the headers are there.
CONFIGURE   = .ci/install-deps -q "/usr/include/rapidjson/reader.h rapidjson-dev RapidJSON's headers, which every build of pcgdump needs" && \
              cmake -S . -B $(1) $(GENERATOR) -DPCGDUMP_WERROR=$(WERROR) $(2) >/dev/null

# Sanitizer reports must stop the run, never scroll past.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The project's own sources, which `make lint` checks.
LINT_DIRS    := driver format json html diff listing vocab output revert catalog examples tests fuzz bench
LINT_SOURCES := $(wildcard $(addsuffix /*.cpp,$(LINT_DIRS)) $(addsuffix /*.h,$(LINT_DIRS)))
LINT_FILES   := $(CURDIR)/($(subst $() ,|,$(LINT_DIRS)))/
CPPCHECK_FLAGS = --enable=warning,style,performance,portability --error-exitcode=1 \
                 --inline-suppr --suppressions-list=.cppcheck-suppressions --std=c++20 \
                 --library=googletest --library=posix --quiet -j $(JOBS)

.PHONY: all build run test test-normal test-sanitize test-platforms lint install package fuzz \
        corpus bench web test-web clean

all: build

build:
	@$(call CONFIGURE,$(BUILD),)
	@cmake --build $(BUILD) -j $(JOBS)

# Builds the tool alone, its build's lines kept in a log that is shown only when it fails, so
# that a later run prints nothing but the report.
run:
	@$(call CONFIGURE,$(BUILD),)
	@cmake --build $(BUILD) -j $(JOBS) --target pcgdump >$(BUILD)/run-build.log 2>&1 \
	    || { cat $(BUILD)/run-build.log; exit 1; }
	@$(BUILD)/pcgdump "$(FILE)"

test: test-normal test-sanitize

# A configuration that found no GoogleTest has no tests; make test says so rather than pass.
NEEDS_TESTS = @test -f $(1)/tests/CTestTestfile.cmake || { \
    echo "make test needs GoogleTest (Debian's libgtest-dev; .ci/install-deps installs it):"; \
    echo "$(1) was configured without it, so it holds no tests"; exit 1; }

test-normal: build
	$(call NEEDS_TESTS,$(BUILD))
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

test-sanitize:
	@$(call CONFIGURE,$(ASAN_BUILD),-DPCGDUMP_SANITIZE=ON)
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(call NEEDS_TESTS,$(ASAN_BUILD))
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

# Each target in a build folder of its own; the script says how long each took.
test-platforms:
	@JOBS=$(JOBS) WERROR=$(WERROR) LIBCXX_BUILD=$(LIBCXX_BUILD) WINDOWS_BUILD=$(WINDOWS_BUILD) \
	    WASM_BUILD=$(WASM_BUILD) .ci/test-platforms

# Builds what the install holds, the tool and the label library, and none of the tests.
install:
	@$(call CONFIGURE,$(BUILD),)
	@cmake --build $(BUILD) -j $(JOBS) --target pcgdump pcgdump_vocab
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	@$(if $(MAINTAINER),cmake -DPCGDUMP_MAINTAINER="$(MAINTAINER)" $(BUILD) >/dev/null)
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)
	@if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then \
	    $(call CONFIGURE,$(WINDOWS_BUILD),$(WINDOWS_CONFIGURE)) && \
	    cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target windows_zip && \
	    cp $(WINDOWS_BUILD)/pcgdump-*-windows-x86_64.zip $(BUILD)/; \
	else echo "MinGW-w64 is not installed: no Windows zip (.ci/install-deps installs it)"; fi

# Formatting, then clang-tidy (checks in .clang-tidy) and cppcheck (suppressions in
# .cppcheck-suppressions), both through the build directory's compile_commands.json; any
# finding fails.
lint:
	@echo "clang-format --dry-run --Werror over $(words $(LINT_SOURCES)) sources"
	@clang-format --dry-run --Werror $(LINT_SOURCES)
	@$(call CONFIGURE,$(BUILD),)
	run-clang-tidy -p $(BUILD) -quiet -j $(JOBS) '$(LINT_FILES)' >$(BUILD)/clang-tidy.log 2>&1 \
	    || { grep -v -E '^clang-tidy|warnings? generated' $(BUILD)/clang-tidy.log; exit 1; }
	cppcheck --project=$(BUILD)/compile_commands.json $(CPPCHECK_FLAGS)

# The fuzz build instruments everything with coverage and the sanitizers; the run's corpus
# and findings stay in $(FUZZ_BUILD)/fuzz-run.
fuzz:
	@$(call CONFIGURE,$(FUZZ_BUILD),-DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DPCGDUMP_FUZZ=ON -DPCGDUMP_TESTS=OFF)
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers pcgdump pcg_generate
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

corpus: build
	$(BUILD)/pcg_make_corpus fuzz/regression

# Throughput against xxd, start-up against cat and peak memory, in a release build of its own
# (-O2, no sanitizers, no tests), and the web page's report of a file against the native
# tool's where emscripten is installed; bench/run.sh says what each figure means. A missed
# target is reported, not failed.
bench:
	@.ci/install-deps "xxd xxd xxd, which make bench measures the tool's speed against"
	@$(call CONFIGURE,$(BENCH_BUILD),-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DPCGDUMP_TESTS=OFF)
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target pcgdump pcg_generate time_runs
	@if command -v emcmake >/dev/null; then $(MAKE) --no-print-directory web >/dev/null; \
	else echo "make bench: emscripten is not installed: the web page is not measured"; fi
	@BENCH_SITE=$(if $(shell command -v emcmake 2>/dev/null),$(WEB_BUILD)/site,) bench/run.sh $(BENCH_BUILD)
	@bench/json_lines.sh $(BENCH_BUILD)
	@bench/catalog.sh $(BENCH_BUILD)

# The web page: the tool compiled with emscripten (Debian's, whose tools run under Debian's
# node and find their modules in /usr/share/nodejs), put together with the page in
# $(WEB_BUILD)/site. Its test compares the page's outputs with the native tool's.
WEB_ENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}

web:
	@command -v emcmake >/dev/null || \
	    { echo "make web: emscripten is not installed (.ci/install-deps installs it)" >&2; exit 1; }
	@# RapidJSON is headers alone, the same for every target; emscripten's toolchain searches its
	@# own system root only, so the build gets a folder that holds Debian's rapidjson/ alone.
	@mkdir -p $(WEB_BUILD)/rapidjson-include
	@ln -sfn /usr/include/rapidjson $(WEB_BUILD)/rapidjson-include/rapidjson
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) $(GENERATOR) -DPCGDUMP_WERROR=$(WERROR) \
	    -DPCGDUMP_WEB=ON -DPCGDUMP_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
	    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
	    -DPCGDUMP_RAPIDJSON_INCLUDE=$(CURDIR)/$(WEB_BUILD)/rapidjson-include \
	    -DPCGDUMP_NATIVE_TOOL=$(CURDIR)/$(BUILD)/pcgdump >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target site
	@echo "the page: $(WEB_BUILD)/site/index.html"

test-web: build
	@if command -v emcmake >/dev/null; then $(MAKE) --no-print-directory web && \
	    ctest --test-dir $(WEB_BUILD) --output-on-failure; \
	else echo "make test-web: SKIPPED: emscripten is not installed (.ci/install-deps installs it)"; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(WEB_BUILD) $(LIBCXX_BUILD) \
	    $(WINDOWS_BUILD) $(WASM_BUILD)
