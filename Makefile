# Entry points for people and CI. Each target sets up what it needs.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
DEB_BUILD ?= build-deb
WINDOWS_BUILD ?= build-windows
WINDOWS_DEPS_CACHE ?= /var/cache/zel-windows-deps
JOBS ?= $(shell nproc)
SECONDS ?= 60
# Fuzz targets run side by side, each with up to 2 GB of memory: at most 4.
FUZZ_JOBS ?= $(shell n=$$(nproc); [ $$n -gt 4 ] && n=4; echo $$n)

.PHONY: all deps configure build run test test-linux asan bench fuzz clean package package-test windows windows-test

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DZEL_BUILD_TESTS=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what the tools need: no test suites, no peers of the benchmarks.
run:
	bash scripts/install-deps.sh --build-only
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DZEL_BUILD_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target zel
	$(BUILD)/bin/zel thumbnail examples/example.zel $(BUILD)/example-thumbnail.png
	@echo "$(BUILD)/example-thumbnail.png"

# Every test: the Linux build's (KDE plugin included where KDE is found),
# then the Windows build's under Wine.
test: test-linux windows-test

test-linux: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Times the release build beside the tools users pick instead (bench/run.sh),
# then the JPEG thumbnails (bench/jfif/run.sh). Inputs go to $(BUILD)/bench*.
bench: build
	bash bench/run.sh $(BUILD)
	bash bench/jfif/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) $(WINDOWS_BUILD)

# Runs every fuzz target for $(SECONDS) seconds, $(FUZZ_JOBS) at a time, starting
# from the seeds in fuzz/corpus/<name>/. New inputs go to
# $(FUZZ_BUILD)/corpus/<name>/, crash inputs to $(FUZZ_BUILD)/artifacts/<name>/
# and each run's output to $(FUZZ_BUILD)/logs/<name>.log; the source tree is
# left alone. An input that runs longer than 25 seconds counts as a hang.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZEL_BUILD_FUZZERS=ON -DZEL_BUILD_TESTS=OFF
	cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)
	ls $(FUZZ_BUILD)/bin/*_fuzz | FUZZ_SECONDS=$(SECONDS) FUZZ_BUILD=$(FUZZ_BUILD) \
	  xargs -P $(FUZZ_JOBS) -n 1 bash fuzz/run_target.sh

# The Debian packages zel and zel-dev, built for /usr in $(DEB_BUILD); the
# libraries go to the multiarch folder.
package: deps
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DZEL_BUILD_TESTS=OFF
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	@ls $(DEB_BUILD)/*.deb

# Installs the packages on this machine, checks them (lintian, the tools
# from /usr/bin, the MIME type, the SDK) and removes them again. It changes
# the machine, so it is a target of its own; run it as root.
package-test: package
	bash packaging/test-package.sh $(DEB_BUILD)

# The Windows build, cross-compiled with mingw-w64: the static dependencies
# (built once from Debian's sources and cached in $(WINDOWS_DEPS_CACHE)),
# the component and resource DLLs, the test host and the library tests;
# then a check of the DLL's exports and imports. A new dependency prefix
# (other sources, toolchain or script) starts the configuration afresh.
windows: deps
	prefix=$$(JOBS=$(JOBS) bash tools/windows/build-deps.sh $(WINDOWS_DEPS_CACHE)) && \
	{ ! grep -sao "$(WINDOWS_DEPS_CACHE)/[0-9a-f]*" $(WINDOWS_BUILD)/CMakeCache.txt | grep -vqx "$$prefix" || \
	  rm -f $(WINDOWS_BUILD)/CMakeCache.txt; } && \
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake \
	  -DZEL_WINDOWS_DEPS=$$prefix -DCMAKE_BUILD_TYPE=Release -DZEL_LINUX_BUILD=$(CURDIR)/$(BUILD)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	bash tools/windows/check-module.sh $(WINDOWS_BUILD)/bin

# Runs the Windows tests under Wine, with no display, in a fresh prefix in
# the build folder whose server lives for the run and is ended after it.
# The host's thumbnails are compared with the Linux build's.
# A test that fails is run once more. The programs run with the address
# space laid out the same each time (tools/windows/wine-run.sh): at random,
# Debian's Wine, which has no preloader, ended about one start in several
# thousand before the program began, a test program or a thumbnail worker
# (whose thumbnail was then the fallback). The second run stays for what
# Wine may still do on a loaded machine; a test that fails both times
# still fails the run.
windows-test: build windows
	bash tools/windows/wine-session.sh start $(CURDIR)/$(WINDOWS_BUILD)/wine-prefix
	status=0; ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS) --repeat until-pass:2 || status=$$?; \
	bash tools/windows/wine-session.sh stop $(CURDIR)/$(WINDOWS_BUILD)/wine-prefix; exit $$status
