# Removes the .comment section from the installed programs when the
# installation strips them (CMAKE_INSTALL_DO_STRIP: `cmake --install
# --strip`, and CPack with CPACK_STRIP_FILES). Run by `cmake --install`
# after the programs are in place; the caller sets STRIP_PROGRAM,
# STRIP_BINDIR and STRIP_PROGRAMS.
if(NOT CMAKE_INSTALL_DO_STRIP)
  return()
endif()
foreach(program IN LISTS STRIP_PROGRAMS)
  set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${STRIP_BINDIR}/${program}")
  execute_process(COMMAND "${STRIP_PROGRAM}" --remove-section=.comment "${installed}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${STRIP_PROGRAM} could not remove .comment from ${installed}")
  endif()
endforeach()
