# Two entry points for a fresh Debian 12 machine: `make play` and `make test`.
# Both install what is missing (as `make deps` does), configure with CMake and
# build; play uses an optimised build, test a build with AddressSanitizer and
# UBSan. `make` alone only builds the optimised build, and `make install
# PREFIX=DIR` installs it (default /usr/local): neither asks the package
# manager for anything. `make fuzz` (not part of test) builds the fuzz targets
# with clang and runs each for FUZZ_SECONDS.
# `make web` makes the demo's web page (GAME=DIR: any game folder's) in
# WEB_OUT; `make test-web` tests it under node and in headless Chromium
# (NATIVE=build-test: with the tools of the test build); `make bench-web`
# prints the page's measures.
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 20
GAME ?=
WEB_OUT ?= build-web/www
NATIVE ?= build
# Debian's emscripten finds its JavaScript modules through NODE_PATH.
export NODE_PATH := /usr/share/nodejs

.PHONY: all play test test-packaging test-arm64 windows test-windows build build-test deps bench clean install fuzz fuzz-deps build-fuzz web web-deps build-web test-web bench-web

all:
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j $(JOBS)

deps:
	@./tools/install-deps

build: deps
	@$(MAKE) --no-print-directory all

play: build
	./build/vek build/demo

build-test: deps
	@cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVEK_SANITIZE=ON >/dev/null
	@cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && ctest --output-on-failure -j $(JOBS)

# arm64: Debian's cross compiler with the arm64 libraries unpacked beside
# the build (tools/cross/arm64-sysroot), the demo's files made by this
# machine's tools (those of NATIVE), and the unit tests (the recorded walks
# among them) run under qemu-user.
test-arm64: $(NATIVE)
	@./tools/install-deps arm64
	@./tools/cross/arm64-sysroot build-arm64/sysroot
	@cmake -S . -B build-arm64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=tools/cross/arm64.cmake \
		-DVEK_SYSROOT=$(CURDIR)/build-arm64/sysroot/root -DVEK_HOST_TOOLS=$(CURDIR)/$(NATIVE) >/dev/null
	@cmake --build build-arm64 -j $(JOBS)
	cd build-arm64 && ctest --output-on-failure -j $(JOBS)

# What a distribution takes: the Debian package built from the committed
# tree, checked and played; a read-only tree built outside itself, two
# builds at once, the programs of different folders the same.
test-packaging:
	@./tools/install-deps deb
	./tests/packaging/debian.sh
	./tests/packaging/reproducible.sh

install: all
	cmake --install build --prefix "$(PREFIX)"

fuzz-deps:
	@./tools/install-deps fuzz

build-fuzz: fuzz-deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEK_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target demodata demoogg fuzzers

fuzz: build-fuzz
	./fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

web-deps:
	@./tools/install-deps web

build-web: $(NATIVE) web-deps
	@./tools/deps-from-source web build-web/deps
	@emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DVEK_HOST_TOOLS=$(CURDIR)/$(NATIVE) >/dev/null
	@cmake --build build-web -j $(JOBS)

# The demo's page (the demo NATIVE built), or GAME's (its files made again
# from its sources first).
web: build-web
	@$(if $(GAME),./$(NATIVE)/veknew build "$(GAME)")
	@cmake -DGAME="$(if $(GAME),$(GAME),$(NATIVE)/demo)" -DTITLE="$(if $(GAME),$(notdir $(abspath $(GAME))),The silent spring)" \
		-DBUILD=build-web -DOUT="$(WEB_OUT)" -P web/page.cmake

test-web: web
	bash tests/web/run.sh build-web "$(WEB_OUT)" "$(NATIVE)"

# Windows: vek.exe and the tools cross-built with Debian's mingw-w64 over
# Allegro, DUMB, libpng, zlib and tinyxml2 built from Debian's original
# tarballs, the demo's files made by NATIVE's tools; the zip a player
# unpacks (the programs beside the demo game) in build-windows/vek-windows.zip.
# `make test-windows` plays it under wine, and runs the unit tests built for
# Windows there (the recorded frame-hash walks among them).
windows: $(NATIVE)
	@./tools/install-deps windows
	@./tools/deps-from-source windows build-windows/deps
	@cmake -S . -B build-windows/build -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=tools/cross/windows.cmake \
		-DVEK_DEPS=$(CURDIR)/build-windows/deps -DVEK_HOST_TOOLS=$(CURDIR)/$(NATIVE) -DBUILD_TESTING=ON \
		-DCMAKE_INSTALL_BINDIR=. -DCMAKE_INSTALL_DATADIR=. >/dev/null
	@cmake --build build-windows/build -j $(JOBS)
	@rm -rf build-windows/vek build-windows/vek-windows.zip
	@cmake --install build-windows/build --prefix build-windows/vek >/dev/null
	@cd build-windows && zip -qr vek-windows.zip vek

test-windows: windows
	bash tests/windows/run.sh build-windows/vek-windows.zip $(NATIVE) build-windows/build/tests/vektests.exe

bench: build
	./build/bench/vekbench

bench-web: web
	node bench/web.js "$(WEB_OUT)" build-web "$(NATIVE)"

clean:
	rm -rf build build-test build-fuzz build-web build-arm64 build-windows
