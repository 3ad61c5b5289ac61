# SPDX-License-Identifier: GPL-3.0-or-later
# One command from a fresh Debian machine to a green test run: installs what is missing,
# configures, builds and runs every test (make test); make check is the quick run while editing.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# The same sources are also built and tested with clang++, in a folder of its own.
CLANG_BUILD_DIR ?= build-clang

# Debian packages the programs need to build (make demo, make install, make deb).
BUILD_PACKAGES := g++ cmake make pkg-config mdbtools-dev libsqlite3-dev libicu-dev libglib2.0-dev \
                  libacl1-dev libattr1-dev qt6-base-dev qt6-tools-dev qt6-l10n-tools \
                  qt6-translations-l10n
# Debian packages the tests need besides (clang and its runtime libraries also for make fuzz,
# mdbtools also for make bench).
TEST_PACKAGES := clang libclang-rt-14-dev libgtest-dev libgmock-dev mdbtools desktop-file-utils appstream \
                 locales zlib1g-dev xvfb
PACKAGES := $(BUILD_PACKAGES) $(TEST_PACKAGES)
# Node.js runs the independent Jet reader of the tests (the npm package mdb-reader, kept in
# tests/mdb-reader/node_modules.tar.xz); Debian's, unless node is there. Only with the test packages.
NODE_PACKAGES := nodejs

.PHONY: all deps configure configure-programs build programs build-clang check test clean bench fuzz

all: build

# The packages of list $(1) that are missing, installed (and Node.js with the test packages,
# unless node is there).
install_missing = missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$(filter libgtest-dev,$(1))" ]; then command -v node >/dev/null 2>&1 || missing="$$missing $(NODE_PACKAGES)"; fi; \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO=sudo; \
	  $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi

# As install_missing, but once for build folder $(2): a stamp there, named by the list's sum,
# records that the list was satisfied, so that later builds do not ask the package manager
# again; a changed list has another sum and is looked up anew. make deps, or removing the
# folder's .packages-* stamps, looks again.
install_missing_once = stamp="$(2)/.packages-$$(echo '$(strip $(1))' | cksum | tr ' ' -)"; \
	if [ ! -e "$$stamp" ]; then \
	  { $(call install_missing,$(1)); } && mkdir -p "$(2)" && echo '$(strip $(1))' > "$$stamp"; \
	fi

# Installs the packages of PACKAGES that are missing (every package of the build and the
# tests unless a target names fewer), whether or not a build folder's stamp says they are there.
deps:
	@$(call install_missing,$(PACKAGES))

# Configures folder $(1) with the options $(2), unless it was configured with them last: a
# build reruns CMake by itself where a CMakeLists.txt or a folder of sources changed.
configure_once = options="$(strip $(2))"; \
	if [ ! -f "$(1)/CMakeCache.txt" ] || [ "$$(cat "$(1)/.configured-with" 2>/dev/null)" != "$$options" ]; then \
	  rm -f "$(1)/.configured-with"; \
	  echo "cmake -S . -B $(1) $$options"; \
	  cmake -S . -B "$(1)" $$options && echo "$$options" > "$(1)/.configured-with"; \
	fi

configure:
	@$(call install_missing_once,$(PACKAGES),$(BUILD_DIR))
	@$(call configure_once,$(BUILD_DIR),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKOLMAR_BUILD_TESTS=ON)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The programs alone, without the test suites and their packages, in the same build folder.
configure-programs:
	@$(call install_missing_once,$(BUILD_PACKAGES),$(BUILD_DIR))
	@$(call configure_once,$(BUILD_DIR),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKOLMAR_BUILD_TESTS=OFF)

programs: configure-programs
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kolmar kolmar-cli kolmar-mkdb kolmar_manual_pages

build-clang:
	@$(call install_missing_once,$(PACKAGES),$(CLANG_BUILD_DIR))
	@$(call configure_once,$(CLANG_BUILD_DIR),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_CXX_COMPILER=clang++)
	cmake --build $(CLANG_BUILD_DIR) -j $(JOBS)

# The quick run while editing: the g++ build and its tests but those labelled slow (the
# installation, the runs through the independent readers, the tests of a second or more);
# neither clang++ nor the Windows build.
check: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --label-exclude slow

# Every test, once built with g++ and once with clang++; then the Windows build's under Wine.
# CI runs this (.ci/run).
test: build build-clang
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(CLANG_BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory windows

clean:
	rm -rf $(BUILD_DIR) $(CLANG_BUILD_DIR) $(DEB_BUILD_DIR) $(FUZZ_BUILD_DIR) $(WINDOWS_BUILD_DIR)

# The Windows build: cross-compiled with MinGW-w64 into WINDOWS_BUILD_DIR (kolmar-cli.exe,
# kolmar-mkdb.exe, the platform suite), then its tests run under Wine in a Wine prefix of their
# own inside that folder (made on first use); among them the comparison of the Windows programs'
# conversions with the Linux build's (in BUILD_DIR, when it is built), and the installer's
# silent install, conversion and uninstall (skipped without the Linux build).
WINDOWS_BUILD_DIR ?= build-windows
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine wine64 googletest nsis
WINDOWS_WINE = env WINEPREFIX=$(abspath $(WINDOWS_BUILD_DIR))/wine-prefix WINEDEBUG=-all

.PHONY: windows windows-build windows-installer windows-installer-test
windows: windows-installer
	$(WINDOWS_WINE) wineboot --init
	cd $(WINDOWS_BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory windows-installer-test
	@# Stops the prefix's Wine server; it may have ended by itself already, which is no failure.
	$(WINDOWS_WINE) wineserver -k || true

windows-build:
	@$(call install_missing_once,$(WINDOWS_PACKAGES),$(WINDOWS_BUILD_DIR))
	@$(call configure_once,$(WINDOWS_BUILD_DIR),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake -DKOLMAR_LINUX_BUILD_DIR=$(abspath $(BUILD_DIR)))
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)

# The installer WINDOWS_BUILD_DIR/kolmar-setup-VERSION.exe (NSIS, dist/windows/kolmar.nsi) and
# the portable WINDOWS_BUILD_DIR/kolmar-VERSION-windows.zip, VERSION the project's version.
windows-installer: windows-build
	dist/windows/make-packages . $(WINDOWS_BUILD_DIR)

# Installs the installer's program silently into the Wine prefix, runs it and uninstalls it
# (tests/windows/installs-and-uninstalls; exit status 77: the Linux build is not there to compare).
windows-installer-test:
	$(WINDOWS_WINE) tests/windows/installs-and-uninstalls $(BUILD_DIR) $(WINDOWS_BUILD_DIR) . \
	  $(WINDOWS_BUILD_DIR)/installs-and-uninstalls || [ $$? = 77 ]

# Pictures of the window kolmar.exe before, during and after a run on the region case, in Czech
# and in English, for a person to look at: WINDOWS_BUILD_DIR/screenshots/{cs,en}-{before,during,
# after}.png (tests/windows/window-screenshots, on a virtual display). Not part of make test.
WINDOWS_SCREENSHOT_PACKAGES := xvfb x11-apps imagemagick

.PHONY: windows-screenshot
windows-screenshot: windows-build
	@$(call install_missing_once,$(WINDOWS_SCREENSHOT_PACKAGES),$(WINDOWS_BUILD_DIR))
	for language in cs en; do \
	  tests/windows/window-screenshots $(abspath $(WINDOWS_BUILD_DIR)) $(CURDIR) $(abspath $(WINDOWS_BUILD_DIR))/screenshot-$$language \
	    $(WINDOWS_BUILD_DIR)/screenshots $$language || exit 1; \
	done

# Installs the programs, the desktop entry, the icon, the AppStream metadata, the manual pages
# and the documents below PREFIX, inside DESTDIR when it is given (a staging folder).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: install deb
install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The Debian package kolmar_VERSION_ARCH.deb, built in DEB_BUILD_DIR with Debian's compiler and
# linker flags by CPack (dependencies from the libraries linked, by dpkg-shlibdeps), then checked
# with lintian, desktop-file-validate and appstreamcli.
DEB_BUILD_DIR ?= build-deb
DEB_PACKAGES := dpkg-dev lintian desktop-file-utils appstream
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

deb:
	@$(call install_missing_once,$(BUILD_PACKAGES) $(DEB_PACKAGES),$(DEB_BUILD_DIR))
	cmake -S . -B $(DEB_BUILD_DIR) -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
	  -DKOLMAR_BUILD_TESTS=OFF -DKOLMAR_DEBIAN_PACKAGE=ON -DCMAKE_STRIP=$(CURDIR)/dist/debian/strip-for-package \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CXXFLAGS) $$($(DEB_FLAGS) CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"
	cmake --build $(DEB_BUILD_DIR) -j $(JOBS)
	rm -f $(DEB_BUILD_DIR)/kolmar_*.deb
	cd $(DEB_BUILD_DIR) && cpack -G DEB
	rm -rf $(DEB_BUILD_DIR)/check && mkdir -p $(DEB_BUILD_DIR)/check && \
	  dpkg-deb -x $(DEB_BUILD_DIR)/kolmar_*.deb $(DEB_BUILD_DIR)/check
	desktop-file-validate $(DEB_BUILD_DIR)/check/usr/share/applications/kolmar.desktop
	appstreamcli validate-tree --no-net $(DEB_BUILD_DIR)/check/usr
	@dist/debian/run-lintian $(DEB_BUILD_DIR)/kolmar_*.deb
	@echo "Built $$(ls $(DEB_BUILD_DIR)/kolmar_*.deb)"

# Fuzzing (see "Fuzzing" in docs/developing.md): builds the fuzz targets with clang's libFuzzer and
# the address and undefined-behaviour sanitizers in $(FUZZ_BUILD_DIR) and runs each for
# FUZZ_SECONDS, starting from its seeds (tests/fuzz/CMakeLists.txt) and the corpus earlier
# runs left in $(FUZZ_BUILD_DIR)/corpus/TARGET. FUZZ_TARGETS picks some of them. A finding
# ends the run with the input in $(FUZZ_BUILD_DIR)/findings/. Besides the fixture's database,
# the Jet reader is seeded with a small one that kolmar-mkdb writes. FUZZ_OPTIONS are further
# libFuzzer options for every target (for example -fork=4), FUZZ_OPTIONS_TARGET those of one:
# the changer's seeds hold a file of 1.8 MB, above the 1 MB libFuzzer cuts inputs to otherwise.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= navaid_file settings_file jet_file tsv_table table_change
FUZZ_OPTIONS ?=
FUZZ_OPTIONS_table_change ?= -max_len=2097152

fuzz:
	@$(call install_missing_once,$(PACKAGES),$(FUZZ_BUILD_DIR))
	cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DKOLMAR_FUZZ=ON -DKOLMAR_BUILD_GUI=OFF -DKOLMAR_BUILD_TESTS=OFF
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target kolmar-mkdb $(addprefix kolmar-fuzz-,$(FUZZ_TARGETS))
	$(FUZZ_BUILD_DIR)/kolmar-mkdb tests/fixtures/kinds $(FUZZ_BUILD_DIR)/tests/fuzz/seeds/jet_file/kinds.mdb
	mkdir -p $(FUZZ_BUILD_DIR)/findings
	$(foreach target,$(FUZZ_TARGETS),\
	  mkdir -p $(FUZZ_BUILD_DIR)/corpus/$(target) && echo "== fuzzing $(target) for $(FUZZ_SECONDS) s" && \
	  $(FUZZ_BUILD_DIR)/tests/fuzz/kolmar-fuzz-$(target) -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD_DIR)/findings/$(target)- $(FUZZ_OPTIONS) $(FUZZ_OPTIONS_$(target)) \
	    $(FUZZ_BUILD_DIR)/corpus/$(target) $(FUZZ_BUILD_DIR)/tests/fuzz/seeds/$(target) &&) true

# Times the conversion of a generated world-scale data cycle against mdb-export of its tables,
# on one core and on all cores, and judges the goals of speed and memory (see
# docs/performance.md). BENCH_RUNS rounds, each with one run of every case per size and cores,
# at the size factors of BENCH_SIZES; the runs on one core on CPU BENCH_CPU (default: the first
# this process may use). The generated data lies in $(BUILD_DIR)/bench-work.
BENCH_RUNS ?= 5
BENCH_SIZES ?= 1,2,4
BENCH_CPU ?=

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kolmar-bench-programs
	window=$(BUILD_DIR)/bench/kolmar-bench-window; [ -x "$$window" ] || window=""; \
	$(BUILD_DIR)/bench/kolmar-bench --cli $(BUILD_DIR)/kolmar-cli --worldgen $(BUILD_DIR)/bench/kolmar-worldgen \
	  --window "$$window" --work $(BUILD_DIR)/bench-work --reference bench/reference \
	  --runs $(BENCH_RUNS) --sizes $(BENCH_SIZES) $(if $(BENCH_CPU),--cpu $(BENCH_CPU))

# The main command: builds the programs, creates the bundled sample database and an X-Plane 10
# data folder under the build folder, converts them with kolmar-cli and shows what was written;
# then does the same for an X-Plane 11 folder, whose files go into its Custom Data.
DEMO_DIR = $(abspath $(BUILD_DIR))/demo
DEMO_XP = $(DEMO_DIR)/x-plane/Resources/default data
SAMPLE = tools/sample-data/region

# The sample in the X-Plane 11/12 layouts: its own database and an X-Plane 11 folder whose default
# data (navaids 1150, fixes 1101) tests/flightgear/sample-xp11-default.awk makes from the sample,
# converted by kolmar-cli into that folder's Custom Data.
DEMO_XP11_DIR = $(DEMO_DIR)/xp11
DEMO_XP11_DEFAULT = $(DEMO_XP11_DIR)/x-plane/Resources/default data
DEMO_XP11 = $(DEMO_XP11_DIR)/x-plane/Custom Data

# Shows the first lines of the three files of folder $(1).
show_files = for file in earth_fix.dat earth_awy.dat earth_nav.dat; do \
	  echo; echo "== $(1)/$$file: $$(wc -l < "$(1)/$$file") lines"; \
	  head -n 12 "$(1)/$$file" | tr -d '\r'; \
	done

.PHONY: demo
demo: programs
	rm -rf "$(DEMO_DIR)"
	mkdir -p "$(DEMO_DIR)/fs9/feelthere/nd" "$(DEMO_XP)"
	$(BUILD_DIR)/kolmar-mkdb $(SAMPLE)/tables "$(DEMO_DIR)/fs9/feelthere/nd/nd.mdb"
	cp $(SAMPLE)/earth_nav.dat "$(DEMO_XP)/"
	printf '[Main]\r\nCestaND=%s\r\nCestaXP=%s\r\n' "$(DEMO_DIR)/fs9" "$(DEMO_DIR)/x-plane" > "$(DEMO_DIR)/kolmar.ini"
	$(BUILD_DIR)/kolmar-cli --home "$(DEMO_DIR)" --user Admin --list
	@$(call show_files,$(DEMO_XP))
	@echo; echo "== X-Plane 11 and 12: the same sample into $(DEMO_XP11)"
	mkdir -p "$(DEMO_XP11_DIR)/fs9/feelthere/nd" "$(DEMO_XP11_DEFAULT)"
	$(BUILD_DIR)/kolmar-mkdb $(SAMPLE)/tables "$(DEMO_XP11_DIR)/fs9/feelthere/nd/nd.mdb"
	tr -d '\r' < $(SAMPLE)/earth_nav.dat | awk -f tests/flightgear/geodesy.awk \
	  -f tests/flightgear/sample-xp11-default.awk -v out="$(DEMO_XP11_DEFAULT)" - $(SAMPLE)/tables/Waypoints.tsv
	printf '[Main]\r\nCestaND=%s\r\nCestaXP=%s\r\n' "$(DEMO_XP11_DIR)/fs9" "$(DEMO_XP11_DIR)/x-plane" \
	  > "$(DEMO_XP11_DIR)/kolmar.ini"
	$(BUILD_DIR)/kolmar-cli --home "$(DEMO_XP11_DIR)" --user Admin --list
	@$(call show_files,$(DEMO_XP11))

# Loads the demo's three files into FlightGear 2020.3 and checks that its navigation cache holds
# every navaid, fix and airway segment of them (tests/flightgear/); then checks the demo's files of
# the X-Plane 11/12 layouts the same way, but for the airway file, which FlightGear cannot read in
# the 1100 layout and the project's validator checks. Not part of make test; installs FlightGear,
# a virtual display, a session bus and the SQLite shell when missing, and the test packages for
# the validator.
FLIGHTGEAR_PACKAGES := flightgear xvfb xauth dbus-daemon sqlite3
FLIGHTGEAR_CHECK = $(abspath $(BUILD_DIR))/flightgear-check

.PHONY: check-flightgear
check-flightgear: demo
	@$(call install_missing_once,$(FLIGHTGEAR_PACKAGES),$(BUILD_DIR))
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kolmar-validate-navdata
	@status=0; \
	tests/flightgear/check-flightgear "$(DEMO_XP)" "$(FLIGHTGEAR_CHECK)" || status=1; echo; \
	tests/flightgear/check-flightgear "$(DEMO_XP11)" "$(FLIGHTGEAR_CHECK)-xp11" \
	  $(BUILD_DIR)/tests/kolmar-validate-navdata || status=1; \
	exit $$status
