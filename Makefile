# Entry points for a fresh machine; each installs what is missing first.
.PHONY: test run build

test:
	bash scripts/test.sh

build:
	bash scripts/setup.sh
	cmake --preset windows >/dev/null
	cmake --build --preset windows
