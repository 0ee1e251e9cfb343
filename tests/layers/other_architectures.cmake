# Compiles the core, the folders that use the C++ standard library only,
# with another architecture's compiler and the project's warnings as
# errors, without linking (-fsyntax-only). Run by ctest as
#   cmake -DSOURCE_DIR=<tree> -DCOMPILER=<g++> -DFLAGS=<flags> -P other_architectures.cmake
# The host's vector code stands behind fallbacks; this is where the
# fallbacks, and the core's sizes on a 32-bit target, are known to build.

set(KORVAN_CORE_FOLDERS console files pieces labels lists codepage app)

if(NOT SOURCE_DIR OR NOT COMPILER)
  message(FATAL_ERROR "SOURCE_DIR and COMPILER are needed")
endif()
find_program(CROSS_COMPILER ${COMPILER})
if(NOT CROSS_COMPILER)
  message(FATAL_ERROR "${COMPILER} is not installed: scripts/install-deps test installs it")
endif()

set(sources "")
foreach(folder ${KORVAN_CORE_FOLDERS})
  file(GLOB found ${SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND sources ${found})
endforeach()
# main() wires the Linux host in: it is not core.
list(FILTER sources EXCLUDE REGEX "/app/main\\.cpp$")

separate_arguments(flags UNIX_COMMAND "${FLAGS}")
execute_process(COMMAND ${CROSS_COMPILER} -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                        -Werror ${flags} -I${SOURCE_DIR} ${sources}
                RESULT_VARIABLE result)
list(LENGTH sources count)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the core does not build with ${COMPILER} ${FLAGS}")
endif()
message(STATUS "${count} core files build with ${COMPILER} ${FLAGS}")
