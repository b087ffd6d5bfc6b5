# Installs the nightly script with the bin directory of this installation
# written in as the default of its PROGRAMS variable, so that the script
# finds the programs under cron's PATH (/usr/bin:/bin) wherever they were
# installed. Run by `cmake --install`, where CMAKE_INSTALL_PREFIX is the
# prefix given then (and DESTDIR a staging root above it); the caller sets
# NIGHTLY_SOURCE, NIGHTLY_DESTINATION and NIGHTLY_BINDIR.
file(READ "${NIGHTLY_SOURCE}" script)
set(marker "PROGRAMS=\${PROGRAMS:-}")
string(FIND "${script}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${NIGHTLY_SOURCE} has no line ${marker}")
endif()
string(REPLACE "${marker}" "PROGRAMS=\${PROGRAMS:-${CMAKE_INSTALL_PREFIX}/${NIGHTLY_BINDIR}}"
       script "${script}")
set(installed "${CMAKE_INSTALL_PREFIX}/${NIGHTLY_DESTINATION}/nightly.sh")
set(target "$ENV{DESTDIR}${installed}")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${script}")
file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The installation's list of files (install_manifest.txt), which `make
# uninstall` reads, names every file as installed, without DESTDIR.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
