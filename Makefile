# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DEB_BUILD ?= build-deb

.PHONY: run test deps build build-asan build-tsan bench fuzz install package clean

run: deps build
	tools/run_demo.sh $(BUILD)

# The thread sanitizer build runs the print job's tests, with and without read-ahead workers.
TSAN_TESTS = '^(ReadAheadTest|PrintJobTest)\.'

test: deps build build-asan build-tsan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -R $(TSAN_TESTS)

deps:
	@tools/install_deps.sh

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPXR_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPXR_SANITIZE=ON -DPXR_WERROR=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Only the print tests' program (and what it needs: the programs and PXR.RES), at -O1 with line
# tables: reports still name the lines, and it builds a minute sooner on a 2-core machine.
build-tsan:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=-O1 -g1" \
	  "-DCMAKE_C_FLAGS=-O1 -g1" -DPXR_TSAN=ON -DPXR_WERROR=ON >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_pxr_print

bench: deps build
	bench/run.sh $(BUILD)

fuzz: deps
	tools/run_fuzz.sh

# Installs into PREFIX (and under DESTDIR when it is set, for staging).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, built as a packager would: Debian's compiler flags, prefix /usr, no
# warnings as errors; only the programs and what they install are built.
package: deps
	CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	cmake --build $(DEB_BUILD) -j $(JOBS) --target PXR PXRINSTL RESBOX pxr_res pxr_man pxr_doc stamp_program_path
	cd $(DEB_BUILD) && cpack -G DEB
	@echo "Package: $$(ls $(DEB_BUILD)/pixorel_*.deb); check it with tools/check_package.sh (as root)"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(DEB_BUILD)
