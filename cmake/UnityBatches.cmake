# Unity builds: a library's or a test program's sources compiled in batches, which parse the
# shared headers and load the precompiled header once a batch instead of once a source.
# cmake/UnityBatches.py makes the batches when CMake runs (again whenever one of the sources or
# headers it read changes) and writes each as a source of the build folder that includes its
# sources by relative paths: the compiler cache then serves a checkout in another folder what
# this one compiled (CMake's own batch files name every source by its absolute path).
find_program(QUODAX_UNITY_PYTHON python3 REQUIRED)
set(QUODAX_UNITY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/UnityBatches.py)

# quodax_unity_batches(<target> SIZE <n> SOURCES <source>... [HEADERS <header>...]
#                      [LIBRARY_HEADERS <header>...])
# SIZE: the most sources in a batch. HEADERS: a test program's own headers. LIBRARY_HEADERS: the
# libraries' headers (UnityBatches.py says what it makes of each). A source with compile options
# or definitions of its own is compiled alone.
function(quodax_unity_batches target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SIZE" "SOURCES;HEADERS;LIBRARY_HEADERS")
  set(sources "")
  foreach(source ${arg_SOURCES})
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
    if(source MATCHES "\\.cpp$" AND NOT options AND NOT definitions)
      list(APPEND sources ${source})
    endif()
  endforeach()
  execute_process(COMMAND ${QUODAX_UNITY_PYTHON} ${QUODAX_UNITY_SCRIPT} --out ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}
                          --size ${arg_SIZE} ${sources} --headers ${arg_HEADERS} --library-headers ${arg_LIBRARY_HEADERS}
                  OUTPUT_VARIABLE lines OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lines "${lines}")
  set(batch_files "")
  set(batched "")
  foreach(line ${lines})
    string(REPLACE " " ";" line "${line}")
    list(GET line 0 batch_file)
    list(GET line 1 source)
    list(APPEND batch_files ${batch_file})
    list(APPEND batched ${source})
  endforeach()
  list(REMOVE_DUPLICATES batch_files)
  # A batched source stays in the target (for editors) but is compiled through its batch.
  set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batch_files})
  # A type of a source's anonymous namespace used by a class it defines (a test's fixture, a
  # header's nested class): in a batch the source is an included file, for which GCC warns of the
  # class's linkage as if a header held it (each is still defined once).
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources} ${arg_HEADERS} ${arg_LIBRARY_HEADERS}
               ${QUODAX_UNITY_SCRIPT})
endfunction()
