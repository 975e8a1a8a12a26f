# The README's commands. CMake does the building; these targets only name the steps.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
RELEASE_BUILD ?= build-release
PACKAGE_BUILD ?= build-package
WINDOWS_BUILD ?= build-windows

# Warnings as errors (-DVETHRASK_WERROR) in the developers' folders: build/
# (demo, test, tidy) and the sanitizer, fuzz and bench builds. A sysop's or a
# packager's build (install, package, windows, windows-dist) warns and goes
# on. Each folder is always configured with its own setting, so that one
# target never flips another's cache and rebuilds it; WERROR=ON or
# WERROR=OFF on the command line wins everywhere (CI passes ON).
dev_werror = -DVETHRASK_WERROR=$(or $(WERROR),ON)
user_werror = -DVETHRASK_WERROR=$(or $(WERROR),OFF)

FUZZ_SECONDS ?= 60
FUZZ_WORKERS ?= 1
FUZZ_DOOR_MINUTES ?= 1
FUZZ_DOOR_SECONDS ?= $(shell echo $$(( $(FUZZ_DOOR_MINUTES) * 60 )))
FUZZ_DOOR_WORKERS ?= $(JOBS)

.PHONY: build demo demo-wwiv5 test clean bench fuzz fuzz-door test-sanitize test-valgrind release install package test-package windows windows-dist test-windows tidy format format-check

build:
	cmake -S . -B $(BUILD) $(dev_werror) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	rm -rf $(BUILD)/demo
	$(BUILD)/make_board $(BUILD)/demo
	cd $(BUILD)/demo && ../vethrask CHAIN.TXT

# The same sample board in the layout WWIV 5 writes on Linux: lower-case
# names, config.json, directories without a trailing separator.
demo-wwiv5: build
	rm -rf $(BUILD)/demo-wwiv5
	$(BUILD)/make_board $(BUILD)/demo-wwiv5 --wwiv5
	cd $(BUILD)/demo-wwiv5 && ../vethrask chain.txt

# Ends by naming each test that skipped itself and why; the status is ctest's.
test: build
	cd $(BUILD) && { ctest --output-on-failure -j $(JOBS); status=$$?; \
	  bash $(CURDIR)/tests/skipped.sh .; exit $$status; }

# Every test with AddressSanitizer and UBSan, in a folder of its own. The
# clock-pinned runs preload faketime ahead of the sanitizer's runtime.
test-sanitize:
	cmake -S . -B build-sanitize -DVETHRASK_SANITIZE=ON $(dev_werror) >/dev/null
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && { ASAN_OPTIONS=verify_asan_link_order=0 ctest --output-on-failure -j $(JOBS); \
	  status=$$?; bash $(CURDIR)/tests/skipped.sh .; exit $$status; }

# Every reader's fuzz harness for FUZZ_SECONDS each, all at once (clang++),
# FUZZ_WORKERS processes each.
fuzz:
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVETHRASK_FUZZ=ON -DBUILD_TESTING=OFF $(dev_werror) >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	bash fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_WORKERS)

# The sanitizer build of the door on damaged whole boards for
# FUZZ_DOOR_MINUTES (or FUZZ_DOOR_SECONDS), FUZZ_DOOR_WORKERS at once; each
# finding's board is kept in build-sanitize/door-fuzz/findings/.
fuzz-door:
	cmake -S . -B build-sanitize -DVETHRASK_SANITIZE=ON $(dev_werror) >/dev/null
	cmake --build build-sanitize -j $(JOBS) --target vethrask make_board door_fuzz
	ASAN_OPTIONS=detect_leaks=0 build-sanitize/door_fuzz --door build-sanitize/vethrask \
	  --make-board build-sanitize/make_board --out build-sanitize/door-fuzz \
	  --seconds $(FUZZ_DOOR_SECONDS) --workers $(FUZZ_DOOR_WORKERS)

# The end-to-end tests with the door run under valgrind's memcheck (not part
# of make test: it takes minutes). Each run's log is kept in $(BUILD)/valgrind/.
test-valgrind: build
	rm -rf $(BUILD)/valgrind && mkdir -p $(BUILD)/valgrind
	VETHRASK_DOOR="valgrind --error-exitcode=99 --leak-check=full \
	  --log-file=$(abspath $(BUILD))/valgrind/%p.log $(abspath $(BUILD))/vethrask" $(BUILD)/e2e_tests
	! grep -l "ERROR SUMMARY: [1-9]" $(BUILD)/valgrind/*.log

# Release build of the door and of what the bench runs, in a folder of its
# own; every figure is a ratio to its anchor, measured in the same rounds.
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(dev_werror) >/dev/null
	cmake --build build-bench -j $(JOBS) --target bench_tools
	bash bench/run.sh build-bench

# The release build that install ships, in a folder of its own: optimised,
# the C++ runtime linked in (it runs on a Linux whose libstdc++ is older), no
# tests.
release:
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DVETHRASK_STATIC_RUNTIME=ON $(user_werror) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

# The door into PREFIX/bin, stripped, its manual page into
# PREFIX/share/man/man1, the README and its documents into
# PREFIX/share/doc/vethrask and the publishing units into
# PREFIX/lib/systemd/system (DESTDIR=... stages the tree elsewhere).
install: release
	cmake --install $(RELEASE_BUILD) --prefix $(PREFIX) --strip

# The Debian package, built by dpkg-buildpackage from a copy of the source
# tree in $(PACKAGE_BUILD)/, where the .deb lands, so that the build leaves
# nothing in the tree itself. CMAKE_FLAGS reach its CMake configure step.
package:
	rm -rf $(PACKAGE_BUILD)
	mkdir -p $(PACKAGE_BUILD)/vethrask
	tar -cf - --exclude-vcs --exclude='./build' --exclude='./build-*' . | tar -xf - -C $(PACKAGE_BUILD)/vethrask
	cd $(PACKAGE_BUILD)/vethrask && VETHRASK_CMAKE_FLAGS="$(user_werror) $(CMAKE_FLAGS)" \
	  DEB_BUILD_OPTIONS="parallel=$(JOBS) $(DEB_BUILD_OPTIONS)" dpkg-buildpackage -us -uc -b
	@ls $(PACKAGE_BUILD)/*.deb

# The end-to-end tests against the door that the package ships, unpacked
# into $(PACKAGE_BUILD)/root (run make package first).
test-package: build
	rm -rf $(PACKAGE_BUILD)/root
	dpkg-deb -x $(firstword $(wildcard $(PACKAGE_BUILD)/vethrask_*.deb)) $(PACKAGE_BUILD)/root
	VETHRASK_DOOR=$(abspath $(PACKAGE_BUILD))/root/usr/bin/vethrask $(BUILD)/e2e_tests

# The Windows door, cross-built with mingw-w64: $(WINDOWS_BUILD)/vethrask.exe,
# static and stripped, so it needs no DLL beyond Windows' own.
windows:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_EXE_LINKER_FLAGS=-s $(user_werror) >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target vethrask

# The archive for Windows sysops: vethrask.exe, README.txt and LICENSE.txt
# (both with CR LF), the same bytes from every build of the same tree: fixed
# times in UTC, entries in a fixed order, no extra fields (zip -X).
VERSION := $(shell sed -n '/^project.vethrask VERSION/s/[^0-9.]//gp' CMakeLists.txt)
WINDOWS_ZIP = $(WINDOWS_BUILD)/vethrask-$(VERSION)-win64.zip
DIST_TIME = 202612220800
windows-dist: windows
	rm -rf $(WINDOWS_BUILD)/dist $(WINDOWS_ZIP)
	mkdir -p $(WINDOWS_BUILD)/dist
	cp $(WINDOWS_BUILD)/vethrask.exe $(WINDOWS_BUILD)/dist/
	sed 's/@VERSION@/$(VERSION)/; s/$$/\r/' doc/windows-readme.txt >$(WINDOWS_BUILD)/dist/README.txt
	sed 's/$$/\r/' LICENSE >$(WINDOWS_BUILD)/dist/LICENSE.txt
	cd $(WINDOWS_BUILD)/dist && chmod 0644 * && TZ=UTC touch -t $(DIST_TIME) vethrask.exe README.txt LICENSE.txt && \
	  TZ=UTC zip -X -q ../$(notdir $(WINDOWS_ZIP)) vethrask.exe README.txt LICENSE.txt
	@echo $(WINDOWS_ZIP)

# The end-to-end tests against the Windows door as the archive ships it,
# taken out of the zip, under Wine.
test-windows: build windows-dist
	rm -rf $(WINDOWS_BUILD)/from-zip
	unzip -q $(WINDOWS_ZIP) vethrask.exe -d $(WINDOWS_BUILD)/from-zip
	VETHRASK_WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wineprefix \
	  bash tests/test-windows.sh $(BUILD) $(WINDOWS_BUILD)/from-zip/vethrask.exe $(JOBS)

# clang-tidy over the door's own sources (.clang-tidy says which checks),
# from the build's compile commands; any finding fails.
TIDY_SOURCES = $(CURDIR)/(door|text|bbsdata|screens|netstatus|platform|web)/.*\.cc
tidy: build
	run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet '$(TIDY_SOURCES)' >$(BUILD)/tidy.log 2>&1 \
	  || { grep -E 'warning:|error:' $(BUILD)/tidy.log; exit 1; }

# The tree's layout is .clang-format's: format-check fails on any file that
# differs, format rewrites them. The real boards' files are data, not code.
FORMAT_FILES = git ls-files -- '*.cc' '*.h' ':!tests/fixtures'
format-check:
	$(FORMAT_FILES) | xargs clang-format --dry-run --Werror
format:
	$(FORMAT_FILES) | xargs clang-format -i

# Every build folder the targets above make.
clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(PACKAGE_BUILD) $(WINDOWS_BUILD) build-sanitize build-fuzz build-bench
