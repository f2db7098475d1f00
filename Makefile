# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: run test deps build build-asan bench fuzz clean

run: deps build
	tools/run_demo.sh $(BUILD)

test: deps build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit

deps:
	@tools/install_deps.sh

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPXR_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPXR_SANITIZE=ON -DPXR_WERROR=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

bench: deps build
	bench/run.sh $(BUILD)

fuzz: deps
	tools/run_fuzz.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
