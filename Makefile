# Two entry points for a fresh Debian 12 machine: `make play` and `make test`.
# Both install what is missing, configure with CMake and build; play uses an
# optimised build, test a build with AddressSanitizer and UBSan. `make
# install PREFIX=DIR` installs the optimised build (default /usr/local).
# `make fuzz` (not part of test) builds the fuzz targets with clang and runs
# each for FUZZ_SECONDS.
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 20

.PHONY: play test build build-test deps bench clean install fuzz fuzz-deps build-fuzz

deps:
	@./tools/install-deps

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j $(JOBS)

play: build
	./build/vek data

build-test: deps
	@cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVEK_SANITIZE=ON >/dev/null
	@cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install build --prefix "$(PREFIX)"

fuzz-deps:
	@./tools/install-deps fuzz

build-fuzz: fuzz-deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEK_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target demodata demoogg fuzzers

fuzz: build-fuzz
	./fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

bench: build
	./build/bench/vekbench

clean:
	rm -rf build build-test build-fuzz
