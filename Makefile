# The README's commands. CMake does the building; these targets only name the steps.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: build demo test clean bench

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	rm -rf $(BUILD)/demo
	$(BUILD)/make_board $(BUILD)/demo
	cd $(BUILD)/demo && ../vethrask CHAIN.TXT

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Release build of the door and make_board only, in a folder of its own.
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
	cmake --build build-bench -j $(JOBS) --target vethrask make_board
	bash bench/run.sh build-bench

clean:
	rm -rf $(BUILD)
