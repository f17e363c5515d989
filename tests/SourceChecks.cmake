# The file walk of the source checks run by ctest with cmake -P (included by them).
#
# check_sources(<var> [RECURSE] <glob>... [EXCLUDE <regex>...]): the sources under SOURCE_DIR
# that match the globs (relative to SOURCE_DIR, through every subfolder with RECURSE), without
# those matching an EXCLUDE regex; fails when fewer than `minimum` are found (CHECK_MINIMUM,
# default 1).
function(check_sources out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "RECURSE" "MINIMUM" "EXCLUDE")
  if(NOT arg_MINIMUM)
    set(arg_MINIMUM 1)
  endif()
  set(mode GLOB)
  if(arg_RECURSE)
    set(mode GLOB_RECURSE)
  endif()
  set(found "")
  foreach(glob ${arg_UNPARSED_ARGUMENTS})
    file(${mode} names ${SOURCE_DIR}/${glob})
    list(APPEND found ${names})
  endforeach()
  foreach(regex ${arg_EXCLUDE})
    list(FILTER found EXCLUDE REGEX "${regex}")
  endforeach()
  list(LENGTH found count)
  if(count LESS arg_MINIMUM)
    message(FATAL_ERROR "only ${count} sources found under '${SOURCE_DIR}'")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# source_name(<var> <source>): the source's path below SOURCE_DIR, as the fault lists show it.
function(source_name out source)
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

# finish_source_check(<faults> <heading> <passed>): fails with the heading and the fault lines,
# else prints the passed line.
function(finish_source_check faults heading passed)
  if(faults)
    message(FATAL_ERROR "${heading}:\n${faults}")
  endif()
  message(STATUS "${passed}")
endfunction()
