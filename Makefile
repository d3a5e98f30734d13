# Entry points: `make` (the programs alone: a user's build, needing the
# compiler and CMake), `make test` (every test, then again under ASan+UBSan,
# then the programs built with clang and checked by clang-tidy, then the fuzz
# corpora replayed), `make demo` (the generator on a demo BBS
# tree), `make bench`, `make fuzz` (every fuzz harness for FUZZ_SECONDS each),
# `make install` / `make uninstall` (PREFIX, DESTDIR), `make deb`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
BUILD_DIR ?= build/programs
DEB_DIR ?= $(BUILD_DIR)/deb

.PHONY: all deps build build-tests test test-release test-sanitize test-tidy test-fuzz build-fuzz fuzz demo bench clean install uninstall deb

all: build

# The programs and the demo's tools, without the tests.
build:
	cmake --preset programs >/dev/null
	cmake --build --preset programs -j $(JOBS)

# The programs with every test and benchmark, warnings as errors.
build-tests:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# Missing Debian packages are installed when run as root (see the script).
deps:
	bash tools/install-deps.sh

test: deps
	$(MAKE) test-release test-sanitize test-tidy test-fuzz

test-release: build-tests
	ctest --preset release -j $(JOBS)

test-sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# The modules built with clang, clang-tidy checking each source as it
# compiles (.clang-tidy); a finding fails the build. Skipped with a word
# where clang or clang-tidy is missing.
HAVE_TIDY = $(shell command -v clang++ >/dev/null && \
  { command -v clang-tidy || command -v clang-tidy-14; } >/dev/null && echo yes)

test-tidy:
ifeq ($(HAVE_TIDY),yes)
	cmake --preset tidy >/dev/null
	cmake --build --preset tidy -j $(JOBS)
else
	@echo "clang-tidy check skipped: clang++ and clang-tidy (Debian: clang, clang-tidy) are not installed"
endif

# The fuzz harnesses need clang with libFuzzer; without it the replay of the
# corpora is skipped with a word.
HAVE_FUZZ_CLANG = $(shell command -v clang++ >/dev/null && \
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' | \
  clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - 2>/dev/null && echo yes)

build-fuzz:
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

test-fuzz:
ifeq ($(HAVE_FUZZ_CLANG),yes)
	$(MAKE) build-fuzz
	ctest --preset fuzz -j $(JOBS)
else
	@echo "fuzz replay skipped: clang++ with libFuzzer (Debian: clang, libclang-rt-14-dev) is not installed"
endif

fuzz: deps
ifeq ($(HAVE_FUZZ_CLANG),yes)
	$(MAKE) build-fuzz
	bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS) $(JOBS)
else
	@echo "make fuzz needs clang++ with libFuzzer (Debian: clang, libclang-rt-14-dev)" >&2; exit 1
endif

# Only what the build needs is installed; the build says one line and keeps
# its output in a log, shown whole when it fails.
demo:
	bash tools/install-deps.sh --build
	@echo "make demo: building the programs (build/programs/build.log)"
	@cmake --preset programs >/dev/null && \
	  cmake --build --preset programs -j $(JOBS) >build/programs/build.log 2>&1 || \
	  { cat build/programs/build.log; exit 1; }
	bash tools/demo.sh build/programs build/demo

bench: deps build-tests
	bash bench/run.sh build/release

# The programs, manual pages and examples, by CMake's install rules. The
# files written are kept listed in $(BUILD_DIR)/installed-files.txt (CMake's
# manifest, which `make deb` would overwrite), and `make uninstall` removes
# them again (give it the same DESTDIR).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip
	cp $(BUILD_DIR)/install_manifest.txt $(BUILD_DIR)/installed-files.txt

uninstall:
	cmake -DMANIFEST=$(BUILD_DIR)/installed-files.txt -DDESTDIR="$(DESTDIR)" -P cmake/Uninstall.cmake

# A Debian package of the same files under /usr, in $(DEB_DIR).
deb: build
	cpack --config $(BUILD_DIR)/CPackConfig.cmake -B $(DEB_DIR)

clean:
	rm -rf build
