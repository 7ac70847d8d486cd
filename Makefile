# The README's commands: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all host win32 asan fuzzers fuzz run test deps-host deps-test check bench clean

all: host win32

deps-host:
	@tools/install-deps.sh host

deps-test:
	@tools/install-deps.sh test

# The programs are built with profile feedback (tools/build-profiled.sh).
host:
	tools/build-profiled.sh host $(JOBS)

win32:
	tools/build-profiled.sh win32 $(JOBS)

asan:
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

# The libFuzzer targets (clang).
fuzzers:
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz --target fuzzers -j $(JOBS)

# Each fuzz target for SECONDS seconds from the golden scripts' seeds.
SECONDS ?= 60
fuzz: deps-host fuzzers
	python3 tests/fuzz/run_fuzzers.py --seconds $(SECONDS)

run: deps-host host
	build/host/tavro examples/hello.vek

test: deps-test all asan fuzzers
	python3 tests/run_all.py

# The host suites under AddressSanitizer and UBSan (leaks included), and
# each fuzz target for a minute.
check: deps-host asan fuzzers
	python3 tests/run_all.py --sanitized
	python3 tests/fuzz/run_fuzzers.py --seconds 60

clean:
	rm -rf build

# Where the cross compiler and Wine are at hand, the Windows program is
# built and timed too.
WINE_BENCH := $(if $(and $(shell command -v i686-w64-mingw32-g++ 2>/dev/null),$(shell command -v wine 2>/dev/null)),win32)

bench: deps-host host $(WINE_BENCH)
	@command -v lua5.4 >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq lua5.4 >/dev/null
	@command -v tclsh >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq tcl8.6 >/dev/null
	python3 bench/run.py $(if $(WINE_BENCH),--wine)
