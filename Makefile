# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
# One job a processor, as many as the memory available holds (tools/default_jobs.sh).
JOBS ?= $(shell tools/default_jobs.sh)
PREFIX ?= /usr/local
DEB_BUILD ?= build-deb

# The programs and PXR.RES; what installing them needs besides.
PROGRAM_TARGETS = PXR PXRINSTL RESBOX pxr_res
INSTALL_TARGETS = $(PROGRAM_TARGETS) pxr_man pxr_doc stamp_program_path
OWN_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPXR_WERROR=ON
# A build folder made for the programs alone leaves the tests out; one that has them keeps them.
PROGRAMS_TESTING = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF)

.PHONY: run test deps deps-run deps-package build build-programs build-asan build-tsan bench fuzz install \
  uninstall package clean

run: deps-run build-programs
	tools/run_demo.sh $(BUILD)

# The thread sanitizer build runs the print job's tests, with and without read-ahead workers.
TSAN_TESTS = '^(ReadAheadTest|PrintJobTest)\.'

test: deps build build-asan build-tsan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit -LE source
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -R $(TSAN_TESTS)

# Everything the tests need; deps-run only what building the programs and the demo need.
deps:
	@tools/install_deps.sh test

deps-run:
	@tools/install_deps.sh run

deps-package:
	@tools/install_deps.sh package

build:
	@tools/build.sh $(BUILD) $(JOBS) "" $(OWN_FLAGS) -DBUILD_TESTING=ON

build-programs:
	@tools/build.sh $(BUILD) $(JOBS) "$(PROGRAM_TARGETS)" $(OWN_FLAGS) $(PROGRAMS_TESTING)

build-asan:
	@tools/build.sh $(ASAN_BUILD) $(JOBS) "" -DCMAKE_BUILD_TYPE=Debug -DPXR_SANITIZE=ON \
	  -DPXR_WERROR=ON -DBUILD_TESTING=ON

# Only the print tests' program (and what it needs: the programs and PXR.RES), at -O1 with line
# tables: reports still name the lines, and it builds a minute sooner on a 2-core machine.
build-tsan:
	@tools/build.sh $(TSAN_BUILD) $(JOBS) test_pxr_print -DCMAKE_BUILD_TYPE=None \
	  "-DCMAKE_CXX_FLAGS=-O1 -g1" "-DCMAKE_C_FLAGS=-O1 -g1" -DPXR_TSAN=ON -DPXR_WERROR=ON \
	  -DBUILD_TESTING=ON

bench: deps build
	bench/run.sh $(BUILD)

fuzz: deps
	tools/run_fuzz.sh

# Installs into PREFIX (and under DESTDIR when it is set, for staging); `make uninstall` with
# the same settings removes it again (what the build's install_manifest.txt lists).
install:
	@tools/build.sh $(BUILD) $(JOBS) "$(INSTALL_TARGETS)" $(OWN_FLAGS) $(PROGRAMS_TESTING)
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	tools/uninstall.sh $(BUILD)/install_manifest.txt

# The Debian package, built as a packager would: Debian's compiler flags, prefix /usr, no
# warnings as errors, no tests; only the programs and what they install are built.
package: deps-package
	CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  tools/build.sh $(DEB_BUILD) $(JOBS) "$(INSTALL_TARGETS)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF
	cd $(DEB_BUILD) && cpack -G DEB
	@echo "Package: $$(ls $(DEB_BUILD)/pixorel_*.deb); check it with tools/check_package.sh (as root)"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(DEB_BUILD)
