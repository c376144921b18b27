# Installs the build into a scratch prefix and checks the program, its desktop entry, its icon,
# its AppStream metainfo and its man page land where desktops and man look for them, and that
# they name each other and the program's version.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(id "io.github.daub.daub")
set(program "${PREFIX}/${BINDIR}/daub")
set(entry "${PREFIX}/${DATADIR}/applications/daub.desktop")
set(icon "${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/daub.svg")
set(metainfo "${PREFIX}/${DATADIR}/metainfo/${id}.metainfo.xml")
set(manpage "${PREFIX}/${MANDIR}/man1/daub.1")
foreach(path IN ITEMS "${program}" "${entry}" "${icon}" "${metainfo}" "${manpage}")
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

# The metainfo is found by its file name, launches the installed entry and runs the program.
file(READ "${metainfo}" info)
foreach(expected IN ITEMS "<id>${id}</id>"
                          "<launchable type=\"desktop-id\">daub.desktop</launchable>"
                          "<binary>daub</binary>"
                          "<release version=\"${VERSION}\"")
  string(FIND "${info}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the metainfo lacks ${expected}")
  endif()
endforeach()

# The man page's header names the program and this version.
file(STRINGS "${manpage}" header REGEX "^\\.TH ")
if(NOT header MATCHES "^\\.TH DAUB 1 [^ ]+ \"daub ${VERSION}\"")
  message(FATAL_ERROR "the man page's header ${header} does not name daub ${VERSION}")
endif()
