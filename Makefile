# The two commands of the README are `make test` and `make demo`. Each one installs what is
# missing, configures, builds and runs, so a fresh clone needs nothing else.

# The build's own recursive make calls would otherwise print a pair of "Entering directory" /
# "Leaving directory" lines around every step.
MAKEFLAGS += --no-print-directory

JOBS ?= $(shell nproc)
CTEST_JOBS ?= $(JOBS)

.PHONY: all bootstrap configure build test demo test-asan test-tsan fuzz bench docs clean

all: build

bootstrap:
	@scripts/bootstrap.sh

build/CMakeCache.txt: | bootstrap
	cmake --preset default

configure: bootstrap build/CMakeCache.txt

build: configure
	cmake --build build -j$(JOBS)

test: build
	cd build && ctest -j$(CTEST_JOBS) --output-on-failure --timeout 600

demo: build
	scripts/demo.sh

test-asan: bootstrap
	cmake --preset asan
	cmake --build build-asan -j$(JOBS)
	cd build-asan && ctest -j$(CTEST_JOBS) --output-on-failure --timeout 900

test-tsan: bootstrap
	cmake --preset tsan
	cmake --build build-tsan -j$(JOBS)
	cd build-tsan && ctest -j$(CTEST_JOBS) --output-on-failure --timeout 900

# Runs every fuzz target for FUZZ_SECONDS each under ASan (not part of CI).
FUZZ_SECONDS ?= 120
fuzz: bootstrap
	cmake --preset fuzz
	cmake --build build-fuzz -j$(JOBS) --target fuzz_targets
	scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

bench: build
	cmake --build build -j$(JOBS) --target benchmarks
	scripts/bench.sh

docs: build
	cmake --build build --target script-api-docs

clean:
	rm -rf build build-asan build-tsan build-fuzz
