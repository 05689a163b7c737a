# Entry points for a fresh machine; each installs what is missing first.
.PHONY: test run build sample dist bench

# Builds both flavours and runs every test.
test:
	bash scripts/test.sh

# Starts kelto.exe under Wine on the current display.
run:
	bash scripts/run.sh

build:
	bash scripts/setup.sh
	cmake --preset windows >/dev/null
	cmake --build --preset windows

# A small disc image to try an extraction with.
sample:
	mkdir -p build/sample
	python3 scripts/make-sample.py build/sample/sample.nrg

# A zip with the program and its help, ready for a Windows user.
dist: build
	rm -f build/kelto-0.2.0.1.zip
	cd build/windows/bin && zip -q -9 ../../kelto-0.2.0.1.zip kelto.exe kelto.chm
	@echo "build/kelto-0.2.0.1.zip"

# Benchmarks: copy speed against dd, peak memory, and the window's answers
# and Stop during a copy; the figures are printed, nothing is judged.
bench:
	bash scripts/setup.sh
	cmake --preset native-release >/dev/null
	cmake --build --preset native-release
	cmake --preset windows >/dev/null
	cmake --build --preset windows
	bash bench/run.sh
