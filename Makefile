# Entry points for a fresh machine; each installs what is missing first.
.PHONY: test run build sample dist bench

# Builds both flavours and runs every test.
test:
	bash scripts/test.sh

# Starts kelto.exe under Wine on the current display.
run:
	bash scripts/run.sh

# Builds the Windows programs and the help file into build/windows/bin, no tests.
build:
	bash scripts/setup.sh
	bash scripts/build.sh windows -- --target kelto kelto-extract kelto_help

# A disc image as a camcorder's disc gives it, with a few seconds of video.
sample:
	bash scripts/setup.sh
	mkdir -p build/sample
	python3 -B scripts/make-sample.py build/sample/sample.nrg

# The release for a Windows user, the same bytes from the same commit:
# build/kelto-VERSION.zip and build/SHA256SUMS.
dist:
	bash scripts/setup.sh
	bash scripts/dist.sh

# Benchmarks: copy speed against dd, peak memory, the window's answers and
# Stop during a copy, what start-up's first loads cost, and --skip-bad on a
# scratched image against ddrescue; the figures are printed, nothing is judged.
bench:
	bash scripts/setup.sh
	bash scripts/build.sh native-release
	bash scripts/build.sh windows
	bash bench/run.sh

# kelto-extract for this Linux machine, optimised, and its manual page, in
# $(DESTDIR)$(PREFIX)/bin, share/man/man1 and, for bash-completion,
# share/bash-completion/completions; builds it first when needed,
# with no network and no Wine. PREFIX and DESTDIR reach the script in the
# environment, as make exports them, never pasted into a shell's command:
# spaces, quotes, $ and Cyrillic in them are names like any other.
.PHONY: install uninstall deb
PREFIX = /usr/local
# Their text as given: make itself would take $ in them for its own.
override PREFIX := $(value PREFIX)
override DESTDIR := $(value DESTDIR)
export PREFIX DESTDIR

install:
	@bash scripts/install.sh install

uninstall:
	@bash scripts/install.sh uninstall

# The Debian package build/kelto-extract_VERSION-1_ARCH.deb, built offline.
deb:
	@bash scripts/deb.sh
