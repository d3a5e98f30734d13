# Entry points: `make` (release build), `make test` (every test, then again under
# ASan+UBSan), `make demo` (the generator on a demo BBS tree), `make bench`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build test test-release test-sanitize demo bench clean

all: build

build:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# Missing Debian packages are installed when run as root (see the script).
deps:
	bash tools/install-deps.sh

test: deps
	$(MAKE) test-release test-sanitize

test-release: build
	ctest --preset release -j $(JOBS)

test-sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

demo: deps
	$(MAKE) build
	bash tools/demo.sh build/release build/demo

bench: build
	bash bench/run.sh build/release

clean:
	rm -rf build
