# A thin front over the CMake presets and the package script; CMake is the build.
# The programs' names, as CMake reads them from their one list; the first starts by default. Where
# CMake is not installed yet, make run installs it before it starts the program.
PROGRAMS = $(shell cmake -P programs.cmake 2>/dev/null)
APP ?= $(firstword $(PROGRAMS))
KNOWN = case " $(PROGRAMS) " in *" $(APP) "*) ;; \
  *) echo "make run: unknown program '$(APP)'; choose one of: $(PROGRAMS)" >&2; exit 2;; esac
FUZZ_SECONDS ?= 60
# Parallel compile jobs; every processor unless told (make run JOBS=4).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Tests at once: four times JOBS, for the desktop and Orca checks mostly wait on a window manager
# or on Orca (an Orca session keeps about a third of a processor busy), and with fewer of them at
# once the processors stand idle while the six Orca sessions of a tree run.
TEST_JOBS ?= $(shell echo $$(( 4 * $(JOBS) )))

.PHONY: all deps deps-run deps-package build run start dist package test test-default test-sanitize fuzz fuzz-smoke bench screenshots clean

all: build

# What each command installs: run what building and running need, test everything the tests
# need, package what the Debian package build needs (tools/install-deps names each list).
deps:
	@tools/install-deps test
deps-run:
	@tools/install-deps run
deps-package:
	@tools/install-deps package

build: deps-run
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# Without a reachable display Qt would abort with a platform-plugin error: say how to run instead.
# Where xdpyinfo is not installed yet, a set DISPLAY is taken as reachable.
NO_DISPLAY := make run: no display is reachable here; start it from a terminal of a desktop session, \
or on a private X server as the checks do: xvfb-run -a make run APP=$(APP) (xvfb-run: apt-get install xvfb xauth)

run:
	@if command -v cmake >/dev/null; then $(KNOWN); fi
	@if [ -z "$$WAYLAND_DISPLAY" ] && { [ -z "$$DISPLAY" ] || \
	    { command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; }; }; then \
	  echo "$(NO_DISPLAY)" >&2; exit 2; fi
	@tools/install-deps run
	@$(MAKE) --no-print-directory start $(if $(APP),APP=$(APP))

# make run's last steps, once CMake is there to name the programs.
start:
	@$(KNOWN)
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target $(APP)
	build/default/bin/$(APP)

# The release's upstream tarball, git archive of HEAD: build/dist/arabic-calculators-VERSION.tar.xz
dist:
	@git diff --quiet HEAD 2>/dev/null || echo "dist: the tree has changes that are not committed; the tarball is HEAD's" >&2
	tools/dist build/dist

# The Debian source package (from that tarball) and, built from it, the package with the three
# programs, its -dbgsym package and the .changes: build/package/
package: deps-package
	tools/package build/default build/package $(JOBS)

# As test-default, test-sanitize and fuzz-smoke in turn, but the sanitized build is made while the
# release build's tests run, most of which wait on a desktop or on Orca, and the fuzz targets
# while the sanitized tests run; the sanitized build's output follows the tests', and a failed
# fuzz build shows in the fuzz run, which builds them again.
test: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	cmake --preset sanitize
	@cmake --build --preset sanitize -j $(JOBS) >build/sanitize-build.log 2>&1 & built=$$!; \
	  JOBS=$(JOBS) ctest --preset default -j $(TEST_JOBS); tested=$$?; \
	  wait $$built; made=$$?; cat build/sanitize-build.log; \
	  [ $$made -eq 0 ] || echo "make test: the sanitized build failed" >&2; \
	  [ $$tested -eq 0 ] && [ $$made -eq 0 ]
	@JOBS=$(JOBS) tools/fuzz --build >build/fuzz-build.log 2>&1 & built=$$!; \
	  ctest --preset sanitize -j $(TEST_JOBS); tested=$$?; wait $$built; [ $$tested -eq 0 ]
	@JOBS=$(JOBS) tools/fuzz 15

test-default:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	JOBS=$(JOBS) ctest --preset default -j $(TEST_JOBS)

test-sanitize:
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(TEST_JOBS)

# The fuzz targets need clang; where it is missing the run says so and moves on. Each target
# runs FUZZ_SECONDS, JOBS of them at once; the smoke run of `make test` runs each for 15 s.
fuzz: deps
	@JOBS=$(JOBS) tools/fuzz $(FUZZ_SECONDS)

fuzz-smoke:
	@JOBS=$(JOBS) tools/fuzz 15

# Each program's time to its first frame drawn under Xvfb against a bare Qt window's, the goal;
# beside it, as a diagnostic, the instructions from exec to that frame (callgrind) and the memory
# then; then the cost of long input in the text boxes and the numeric text functions.
BENCH_RUNS ?= 20
bench: deps build
	/usr/bin/python3 tools/bench.py --watch build/default/bin/drawwatch --runs $(BENCH_RUNS) --instructions \
	  floor=build/default/bin/bench_floor \
	  $(foreach p,$(PROGRAMS),$(p)=build/default/bin/$(p))
	QT_QPA_PLATFORM=offscreen build/default/bin/bench_input --runs $(BENCH_RUNS)

# Pictures of the real windows for the README.
screenshots: deps build
	/usr/bin/python3 tools/screenshots.py --xshot build/default/bin/xshot --out docs/screenshots \
	  $(foreach p,$(PROGRAMS),$(p)=build/default/bin/$(p))

clean:
	rm -rf build
