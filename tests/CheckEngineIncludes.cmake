cmake_minimum_required(VERSION 3.25)
# Fails when an engine source (anything under src/ outside the ui/ folders and the start-up)
# includes a Qt Widgets or Qt PrintSupport header or a header of the windows library (a ui/
# folder), and when a platform layer includes anything of base/ (platform/ stands below it).
# It also fails when engine code reads a control's text as a number: engine code reads the
# typed values that the forms convert, and only the texts kept as texts (axis titles, the
# colour bar sign, the marker and scaler edits of the import, the decimal separator) may be
# named in engine code, never inside a number conversion.
# It also fails when an engine folder includes a header of a folder later in the layer order
# (see the README's Layout section): includes in a circle are allowed only inside one folder.
# Run by ctest as "engine_includes_no_windows":
#   cmake -DSOURCE_DIR=<src> -DWIDGET_HEADER_DIRS=<dir|dir> -P CheckEngineIncludes.cmake
include(${CMAKE_CURRENT_LIST_DIR}/SourceChecks.cmake)
set(layers platform base state display headers processing output picks import modelling filters2d views3d)
set(window_headers "")
string(REPLACE "|" ";" header_dirs "${WIDGET_HEADER_DIRS}")
foreach(dir ${header_dirs})
  file(GLOB names RELATIVE ${dir} ${dir}/*)
  list(APPEND window_headers ${names})
endforeach()
list(LENGTH window_headers count)
if(count EQUAL 0)
  message(FATAL_ERROR "no Qt Widgets headers found in '${WIDGET_HEADER_DIRS}'")
endif()

check_sources(sources RECURSE *.cpp *.h EXCLUDE "/ui/" "/app/")
set(faults "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" header "${line}")
    get_filename_component(name ${header} NAME)
    if(header MATCHES "(^|/)ui/" OR header MATCHES "^Qt(Widgets|PrintSupport)(/|$)"
       OR (header MATCHES "^[Qq][^/]*$" AND name IN_LIST window_headers))
      source_name(rel ${source})
      string(APPEND faults "  ${rel}: ${header}\n")
    elseif(source MATCHES "/platform/" AND header MATCHES "^base/")
      source_name(rel ${source})
      string(APPEND faults "  ${rel}: ${header} (platform/ includes nothing of base/)\n")
    elseif(header MATCHES "^([a-z0-9]+)/")
      set(to_layer ${CMAKE_MATCH_1})
      source_name(rel ${source})
      string(REGEX MATCH "^[^/]+" from_layer "${rel}")
      list(FIND layers ${from_layer} from_rank)
      list(FIND layers ${to_layer} to_rank)
      if(from_rank LESS 0 OR (to_rank LESS 0 AND IS_DIRECTORY ${SOURCE_DIR}/${to_layer}))
        string(APPEND faults "  ${rel}: ${header} (a folder outside the layer order: give it its place in the list)\n")
      elseif(to_rank GREATER from_rank)
        string(APPEND faults "  ${rel}: ${header} (${from_layer}/ stands below ${to_layer}/ in the layer order)\n")
      endif()
    endif()
  endforeach()
endforeach()
# The edit texts that stay texts in engine code.
set(kept_texts XAxisEditText YAxisEditText ZAxisEditText DepthAxisEditText ManualColorBarSignEditText MinMarkerEditText
               MaxMarkerEditText DecimalSeparatorEditText)
set(conversion "(TextTo[A-Za-z]*|StrTo[A-Za-z]*|SafeStrToFloat|EditNumberOf|std::sto[a-z]+|ato[fil]|strto[a-z]+)[ \t]*\\(")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "[A-Za-z0-9_]+EditText")
  source_name(rel ${source})
  foreach(line ${lines})
    # Variables only: a function named so (a conversion rule that a form calls) is no control.
    string(REGEX MATCHALL "[A-Za-z0-9_]+EditText\\(?" names "${line}")
    foreach(name ${names})
      if(NOT name MATCHES "\\($" AND NOT name IN_LIST kept_texts)
        string(APPEND faults "  ${rel}: ${name} (engine code reads the form's typed value)\n")
      endif()
    endforeach()
    if(line MATCHES "${conversion}[^;]*EditText")
      string(APPEND faults "  ${rel}: a control text converted to a number: ${line}\n")
    endif()
  endforeach()
endforeach()

string(CONCAT heading "Engine sources include window headers (move the code into a ui/ folder, or give the engine a "
       "typed value or a callback), read control texts, or platform/ includes base/, or include a later layer")
finish_source_check("${faults}" "${heading}" "engine sources: no window headers (${count} window header names checked)")
