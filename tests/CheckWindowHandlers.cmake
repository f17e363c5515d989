cmake_minimum_required(VERSION 3.25)
# Fails when a signal handler, a timer's handler or an event hook (OnClick, OnMouseDown, ...) of a window that
# shows a profile, or of a dialog acting on one, is not passed through the window's own
# profile (OnOwnProfile / OnOwnProfileAction of display/ui/WindowProfile.h): such a handler
# would act on the profile another window left current. Qt's own slots (&QWidget::close,
# &QDialog::accept, a control linked to another) are allowed. Also fails when a shared dialog is
# shown without being linked to the window that asks (below).
# Run by ctest as "window_handlers_own_profile":
#   cmake -DSOURCE_DIR=<src> -P CheckWindowHandlers.cmake
include(${CMAKE_CURRENT_LIST_DIR}/SourceChecks.cmake)
check_sources(sources MINIMUM 20 display/ui/DataShow*.cpp views3d/ui/*.cpp modelling/ui/*.cpp output/ui/*.cpp
              picks/ui/IntChoiceForm*.cpp picks/ui/PickSaveForm.cpp headers/ui/FileHeaderForm.cpp)
list(LENGTH sources count)
set(faults "")
foreach(source ${sources})
  file(READ ${source} text)
  string(REGEX REPLACE "[\n\t ]+" " " text "${text}")
  # A square bracket would hold a list together: a lambda's capture is written as "^".
  string(REPLACE "[" "^" text "${text}")
  string(REPLACE "]" "^" text "${text}")
  source_name(rel ${source})
  # connect(sender, signal, this or a window, handler) and QTimer::singleShot(time, this,
  # handler): the handler's first word.
  string(REGEX MATCHALL "(connect|singleShot)\\([^;{}]*, (this|&w), [A-Za-z_&^]+" connects "${text}")
  foreach(c ${connects})
    string(REGEX REPLACE "^.*, (this|&w), " "" handler "${c}")
    if(NOT handler MATCHES "^(OnOwnProfile|OnOwnProfileAction|&Q[A-Za-z]*)$")
      string(SUBSTRING "${c}" 0 90 shown)
      string(APPEND faults "  ${rel}: ${shown}\n")
    endif()
  endforeach()
  # control->OnEvent = [..] { .. }: a hook set straight to a lambda.
  string(REGEX MATCHALL "[A-Za-z0-9_]+(->|\\.)On[A-Z][A-Za-z]* = \\^" hooks "${text}")
  foreach(h ${hooks})
    string(APPEND faults "  ${rel}: ${h}\n")
  endforeach()
endforeach()

# Every shared dialog (a form the program keeps one of: "inline TForm* Name = nullptr;" in a
# header of a ui folder) is shown through ShowDialogFor / ExecDialogFor, which link it to the
# window that asks: shown otherwise, it would act on the profile of the window that opened it
# first.
file(GLOB ui_headers ${SOURCE_DIR}/*/ui/*.h)
set(shared "")
foreach(header ${ui_headers})
  file(STRINGS ${header} lines REGEX "^inline T[A-Za-z0-9_]+\\* [A-Za-z0-9_]+ = nullptr;")
  foreach(line ${lines})
    string(REGEX REPLACE "^inline T[A-Za-z0-9_]+\\* ([A-Za-z0-9_]+) = nullptr;.*$" "\\1" name "${line}")
    list(APPEND shared ${name})
  endforeach()
endforeach()
list(LENGTH shared shared_count)
if(shared_count LESS 10)
  message(FATAL_ERROR "only ${shared_count} shared dialogs found under '${SOURCE_DIR}'")
endif()
list(JOIN shared "|" shared_names)
check_sources(ui_sources MINIMUM 40 */ui/*.cpp EXCLUDE "/display/ui/WindowProfile\\.cpp$")
list(LENGTH ui_sources ui_count)
foreach(source ${ui_sources})
  file(READ ${source} text)
  string(REGEX REPLACE "[\n\t ]+" " " text "${text}")
  source_name(rel ${source})
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_>.])(${shared_names}) ?(->|\\.) ?(show|exec|open|showNormal|showMaximized|showFullScreen) ?\\("
         shows "${text}")
  foreach(s ${shows})
    string(REGEX REPLACE "^[^A-Za-z]" "" s "${s}")
    string(APPEND faults "  ${rel}: ${s} (show it with ShowDialogFor or ExecDialogFor)\n")
  endforeach()
endforeach()
finish_source_check("${faults}" "window handlers not passed through the window's profile, or shared dialogs shown without their link"
                    "${count} window sources and ${ui_count} sources showing ${shared_count} shared dialogs checked")
