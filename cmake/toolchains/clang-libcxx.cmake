# Clang with its own standard library, libc++ (Debian's libc++-dev and libc++abi-dev), as
# emscripten and older macOS toolchains ship it: make test-platforms.
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER clang)
# DWARF 4, which Debian's valgrind reads; clang 14 writes DWARF 5 otherwise.
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++ -gdwarf-4")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-stdlib=libc++")
