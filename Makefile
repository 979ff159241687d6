# The two commands a newcomer needs: `make run` and `make test`. Both install what is
# missing, build, and then run the program or every test.

BUILD        ?= build
NATIVE_DIR   := $(BUILD)/native
WIN_DIR      := $(BUILD)/win
BENCH_DIR    := $(BUILD)/bench
FUZZ_DIR     := $(BUILD)/fuzz
# The static libjpeg-turbo of the Windows programs, built from Debian's source package.
LIBJPEG_DIR  := $(abspath $(BUILD))/third_party/libjpeg-turbo
LIBJPEG      := $(LIBJPEG_DIR)/installed
# zlib with minizip, from Debian's source package; every tree compiles it (cmake/zlib.cmake).
ZLIB         := $(abspath $(BUILD))/third_party/zlib/fetched
JOBS         ?= $(shell nproc)
FUZZ_SECONDS ?= 60
DPI          ?= 96
# `make test` runs each fuzz target this long on its corpus.
FUZZ_SMOKE_SECONDS ?= 20
WITH_WINE    := BUILD_ROOT=$(abspath $(BUILD)) scripts/with-wine.sh
# ccache, where the machine has it, keeps rebuilds of several checkouts cheap: paths are
# taken relative to the checkout so that two clones share their objects.
LAUNCHER     := $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR := $(abspath .)
export CCACHE_NOHASHDIR := true

MAKEFLAGS += --no-print-directory

.PHONY: all deps build native win run test check-sources test-native test-win bench fuzz fuzz-build fuzz-smoke clean

all: build

deps:
	@scripts/install-deps.sh

$(ZLIB): | deps
	scripts/fetch-zlib.sh $(BUILD)

$(NATIVE_DIR)/CMakeCache.txt: | deps $(ZLIB)
	cmake -S . -B $(NATIVE_DIR) -DCMAKE_BUILD_TYPE=Debug -DFOLVANE_SANITIZE=ON $(LAUNCHER)

$(LIBJPEG): | deps
	scripts/build-libjpeg-turbo.sh $(BUILD)

$(WIN_DIR)/CMakeCache.txt: | deps $(LIBJPEG) $(ZLIB)
	cmake -S . -B $(WIN_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DFOLVANE_LIBJPEG_TURBO=$(LIBJPEG_DIR) $(LAUNCHER)

native: deps $(ZLIB) $(NATIVE_DIR)/CMakeCache.txt
	cmake --build $(NATIVE_DIR) -j $(JOBS)

win: deps $(LIBJPEG) $(ZLIB) $(WIN_DIR)/CMakeCache.txt
	cmake --build $(WIN_DIR) -j $(JOBS)

build: native win

# `make run DPI=144` runs it at 150 % display scaling.
run: win
	@BUILD_ROOT=$(abspath $(BUILD)) DPI=$(DPI) scripts/run.sh $(WIN_DIR)/Folvane.exe run

test-native: native
	ctest --test-dir $(NATIVE_DIR) --output-on-failure -j $(JOBS)

test-win: win
	$(WITH_WINE) ctest --test-dir $(WIN_DIR) --output-on-failure

# The layers and the formatting of the sources (scripts/check-sources.py).
check-sources: native
	python3 scripts/check-sources.py $(NATIVE_DIR)

test: check-sources fuzz-smoke test-native test-win

# The decoding benchmark rebuilds the Windows tree, which links libjpeg-turbo.
bench: deps $(LIBJPEG) $(ZLIB)
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DFOLVANE_TESTS=OFF -DFOLVANE_BENCHMARKS=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	scripts/run-benchmarks.sh $(BENCH_DIR)

fuzz-build: deps $(ZLIB)
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLVANE_TESTS=OFF -DFOLVANE_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: fuzz-build
	scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SMOKE_SECONDS)

clean:
	rm -rf $(BUILD) run
