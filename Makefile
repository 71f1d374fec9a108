# A thin wrapper over CMake; `cmake` and `ctest` work directly too.
#   make run [FILE=path]   configure, build, and dump FILE (the bundled demo by default)
#   make test              build and run every test, normally and under ASan+UBSan
#   make fuzz              build the libFuzzer targets with clang and run each for FUZZ_SECONDS
#   make corpus            remake the fuzzers' regression corpus in fuzz/regression

BUILD        ?= build
ASAN_BUILD   ?= build-asan
FUZZ_BUILD   ?= build-fuzz
FUZZ_CXX     ?= clang++
FUZZ_SECONDS ?= 60
FILE         ?= examples/demo.pcg
WERROR       ?= OFF
JOBS         ?= $(shell nproc 2>/dev/null || echo 2)

GENERATOR  := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)
CONFIGURE   = cmake -S . -B $(1) $(GENERATOR) -DPCGDUMP_WERROR=$(WERROR) $(2) >/dev/null

# Sanitizer reports must stop the run, never scroll past.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all build run test test-normal test-sanitize fuzz corpus clean

all: build

build:
	@$(call CONFIGURE,$(BUILD),)
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/pcgdump "$(FILE)"

test: test-normal test-sanitize

test-normal: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

test-sanitize:
	@$(call CONFIGURE,$(ASAN_BUILD),-DPCGDUMP_SANITIZE=ON)
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

# The fuzz build instruments everything with coverage and the sanitizers; the run's corpus
# and findings stay in $(FUZZ_BUILD)/fuzz-run.
fuzz:
	@$(call CONFIGURE,$(FUZZ_BUILD),-DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DPCGDUMP_FUZZ=ON -DPCGDUMP_TESTS=OFF)
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target dump_fuzzer vocab_fuzzer pcg_generate
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

corpus: build
	$(BUILD)/pcg_make_corpus fuzz/regression

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
