# Two entry points for a fresh Debian 12 machine: `make play` and `make test`.
# Both install what is missing, configure with CMake and build; play uses an
# optimised build, test a build with AddressSanitizer and UBSan. `make
# install PREFIX=DIR` installs the optimised build (default /usr/local).
# `make fuzz` (not part of test) builds the fuzz targets with clang and runs
# each for FUZZ_SECONDS. `make web` makes the demo's web page (GAME=DIR: any
# game folder's) in WEB_OUT; `make test-web` tests it under node and in
# headless Chromium (NATIVE=build-test: with the tools of the test build);
# `make bench-web` prints the page's measures.
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 20
GAME ?=
WEB_OUT ?= build-web/www
NATIVE ?= build
# Debian's emscripten finds its JavaScript modules through NODE_PATH.
export NODE_PATH := /usr/share/nodejs

.PHONY: play test build build-test deps bench clean install fuzz fuzz-deps build-fuzz web web-deps build-web test-web bench-web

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
	@cmake --build build-fuzz -j $(JOBS) --target demodata fuzzers

fuzz: build-fuzz
	./fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

web-deps:
	@./tools/install-deps web

build-web: $(NATIVE) web-deps
	@./tools/deps-from-source web build-web/deps
	@emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-web -j $(JOBS)

# The demo's page, or GAME's (its files made again from its sources first).
web: build-web
	@$(if $(GAME),./$(NATIVE)/veknew build "$(GAME)")
	@cmake -DGAME="$(if $(GAME),$(GAME),data)" -DTITLE="$(if $(GAME),$(notdir $(abspath $(GAME))),The silent spring)" \
		-DBUILD=build-web -DOUT="$(WEB_OUT)" -P web/page.cmake

test-web: web
	bash tests/web/run.sh build-web "$(WEB_OUT)" "$(NATIVE)"

bench: build
	./build/bench/vekbench

bench-web: web
	node bench/web.js "$(WEB_OUT)" build-web "$(NATIVE)"

clean:
	rm -rf build build-test build-fuzz build-web
