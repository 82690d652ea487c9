# `cmake --install` into a fresh prefix: both programs, the desktop entry and the manual
# page land under it, and the installed aviedit-cli runs.
# Run as: cmake -DBUILD=build-dir -DPREFIX=scratch-dir -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
include(GNUInstallDirs)
foreach(file IN ITEMS "${CMAKE_INSTALL_BINDIR}/aviedit" "${CMAKE_INSTALL_BINDIR}/aviedit-cli"
                      "${CMAKE_INSTALL_DATADIR}/applications/aviedit.desktop"
                      "${CMAKE_INSTALL_MANDIR}/man1/aviedit-cli.1")
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(READ "${PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/aviedit-cli.1" page)
foreach(section IN ITEMS ".SH NAME" ".SS split" ".SS \"effect gray\"" "Exit status: 0 done")
  string(FIND "${page}" "${section}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the manual page lacks ${section}")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/${CMAKE_INSTALL_BINDIR}/aviedit-cli" --version
                OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version MATCHES "^aviedit-cli ")
  message(FATAL_ERROR "the installed aviedit-cli does not run: ${version}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
