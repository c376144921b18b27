# Installs the build into a scratch prefix and checks the program, its desktop entry and its
# icon land where desktops look for them, and that the entry names both.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(program "${PREFIX}/${BINDIR}/daub")
set(entry "${PREFIX}/${DATADIR}/applications/daub.desktop")
set(icon "${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/daub.svg")
foreach(path IN ITEMS "${program}" "${entry}" "${icon}")
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(STRINGS "${entry}" icon_line REGEX "^Icon=")
file(STRINGS "${entry}" exec_line REGEX "^Exec=")
if(NOT icon_line STREQUAL "Icon=daub")
  message(FATAL_ERROR "the desktop entry's ${icon_line} does not name the installed daub.svg")
endif()
if(NOT exec_line MATCHES "^Exec=daub( |$)")
  message(FATAL_ERROR "the desktop entry's ${exec_line} does not run the installed daub")
endif()
