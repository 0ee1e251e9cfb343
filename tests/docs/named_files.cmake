# Fails when a file that a comment or the code map names is not there: a
# comment in a source or build file (C++ // and /* */, CMake and shell #)
# that names a file by its path from the top ("pdf/stock.h") or by its name
# alone ("stock.h"), and doc/CODE-MAP.md, whose paths and names are checked
# so, and whose table of folders names each folder's files without their
# ending (`stock_catalogue` in the row of `pdf/`). Run by ctest as
#   cmake -DSOURCE_DIR=<tree> -P named_files.cmake

cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(KORVAN_FOLDERS console files pieces labels lists codepage pdf host convert commands app tests bench fuzz scripts)
# A name that ends so, with a folder or not, names a file of the tree.
set(named_regex "[A-Za-z0-9_./]*[a-z0-9_]\\.(h|cpp|cmake|sh|md)")

# Every file's path from the top, and every file's name, of the tree.
file(GLOB_RECURSE tree RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
list(FILTER tree EXCLUDE REGEX "^(build|\\.git)/")
set(names "")
foreach(path ${tree})
  get_filename_component(name ${path} NAME)
  list(APPEND names ${name})
endforeach()

set(problems "")
# `text` is where `where` names files.
function(check_named where text)
  string(REGEX MATCHALL "${named_regex}" found "${text}")
  foreach(named ${found})
    string(REGEX REPLACE "^\\./" "" named "${named}")
    if(named MATCHES "/")
      set(known tree)
    else()
      set(known names)
    endif()
    if(NOT named IN_LIST ${known})
      string(APPEND problems "\n  ${where} names ${named}, which is not there")
    endif()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

foreach(folder ${KORVAN_FOLDERS})
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp
       ${SOURCE_DIR}/${folder}/*.cmake ${SOURCE_DIR}/${folder}/*.sh ${SOURCE_DIR}/${folder}/CMakeLists.txt)
  # Fixtures hold what they test, and fuzz corpora are data.
  list(FILTER sources EXCLUDE REGEX "/(fixtures|corpus)/")
  foreach(source ${sources})
    file(READ ${SOURCE_DIR}/${source} text)
    if(source MATCHES "\\.(h|cpp)$")
      # Line comments, then block comments, of C++; a string is no comment,
      # and an #include is checked by the build itself.
      string(REGEX MATCHALL "//[^\n]*" comments "${text}")
      string(REGEX MATCHALL "/\\*([^*]|\\*+[^*/])*\\*+/" blocks "${text}")
      list(APPEND comments ${blocks})
    else()
      string(REGEX MATCHALL "#[^\n]*" comments "${text}")
    endif()
    foreach(comment ${comments})
      check_named(${source} "${comment}")
    endforeach()
  endforeach()
endforeach()

set(map doc/CODE-MAP.md)
if(EXISTS ${SOURCE_DIR}/${map})
  file(STRINGS ${SOURCE_DIR}/${map} lines)
  foreach(line ${lines})
    check_named(${map} "${line}")
    # A row of the table of folders: its files named without their ending.
    if(line MATCHES "^\\| `([a-z/]+)/` \\|")
      set(folder ${CMAKE_MATCH_1})
      string(REGEX MATCHALL "`[a-z][a-z0-9_]*`" stems "${line}")
      foreach(stem ${stems})
        string(REPLACE "`" "" stem "${stem}")
        if(NOT "${folder}/${stem}.h" IN_LIST tree AND NOT "${folder}/${stem}.cpp" IN_LIST tree)
          set(problems "${problems}\n  ${map} names ${stem} in ${folder}/, which holds no ${stem}.h or ${stem}.cpp")
        endif()
      endforeach()
    endif()
  endforeach()
endif()

if(problems)
  message(FATAL_ERROR "Files named that are not there:${problems}")
endif()
