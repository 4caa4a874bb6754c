# Writes the program's version and release date into one small C++ file:
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=1.0.0 [-DGIT=git] -P ReleaseDate.cmake
# The release date is the date of the commit the tree was built from. A tree
# without its repository (an unpacked archive) takes, in this order: the date
# `git archive` wrote into cmake/release_date.txt, SOURCE_DATE_EPOCH (as
# Debian's tools set it), the modification date of the top CMakeLists.txt.
# The file is rewritten only when its text changes, so a build on the same
# day as the last one recompiles nothing.
cmake_minimum_required(VERSION 3.25)

foreach(required SOURCE_DIR OUTPUT VERSION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "ReleaseDate.cmake needs -D${required}=...")
  endif()
endforeach()
if(NOT GIT)
  set(GIT git)
endif()

set(date_pattern "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
set(iso_date "")

# Only a repository whose top is this source folder: a tree unpacked inside
# some other repository must not take that repository's date.
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
  OUTPUT_VARIABLE top RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT failed)
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${SOURCE_DIR}" source)
  if(top STREQUAL source)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%cs HEAD
      OUTPUT_VARIABLE commit_date RESULT_VARIABLE failed ERROR_QUIET
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT failed AND commit_date MATCHES "${date_pattern}")
      set(iso_date "${commit_date}")
    endif()
  endif()
endif()

if(NOT iso_date AND EXISTS ${SOURCE_DIR}/cmake/release_date.txt)
  file(STRINGS ${SOURCE_DIR}/cmake/release_date.txt archived LIMIT_COUNT 1)
  if(archived MATCHES "${date_pattern}")
    set(iso_date "${archived}")
  endif()
endif()

if(NOT iso_date AND DEFINED ENV{SOURCE_DATE_EPOCH})
  # string(TIMESTAMP) reads SOURCE_DATE_EPOCH itself.
  string(TIMESTAMP iso_date "%Y-%m-%d" UTC)
endif()

if(NOT iso_date)
  file(TIMESTAMP ${SOURCE_DIR}/CMakeLists.txt iso_date "%Y-%m-%d" UTC)
endif()

# "2006-09-09" becomes "9 September 2006", in English whatever the locale.
string(SUBSTRING "${iso_date}" 0 4 year)
string(SUBSTRING "${iso_date}" 5 2 month)
string(SUBSTRING "${iso_date}" 8 2 day)
math(EXPR month "${month}")
math(EXPR day "${day}")
set(months January February March April May June July August September October November
  December)
math(EXPR month_index "${month} - 1")
list(GET months ${month_index} month_name)
set(release_date "${day} ${month_name} ${year}")

file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "// Written by cmake/ReleaseDate.cmake at every build; do not edit.
#include \"ui/controls/product_version.h\"

namespace scandroft {

const char* ProductVersion() { return \"@VERSION@\"; }
const char* ProductReleaseDate() { return \"@release_date@\"; }

}  // namespace scandroft
" @ONLY)
