# The Debian package (script/package builds it with cpack): the files that
# `cmake --install` puts beside the program and its picture (the German
# manual page, the bash completion, the copyright file, the changelog and
# lintian's overrides, all kept in packaging/), the tests that keep the manual
# page and the completion in step with the options, and the settings of
# CPack's DEB generator.
include(GNUInstallDirs)

set(BIOMASSE_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(BIOMASSE_PACKAGE_MAINTAINER "Biomasse Dev <dev@biomasse.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

# The changelog's newest entry names the version being built.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BIOMASSE_PACKAGING_DIR}/changelog)
file(STRINGS ${BIOMASSE_PACKAGING_DIR}/changelog BIOMASSE_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT BIOMASSE_CHANGELOG_TOP MATCHES "^biomasse \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is \"${BIOMASSE_CHANGELOG_TOP}\", "
                      "not version ${PROJECT_VERSION}; add an entry for it")
endif()

# Debian wants manual pages and changelogs compressed as `gzip -9n` does it:
# smallest, and without a file name or time stamp inside.
find_program(BIOMASSE_GZIP gzip REQUIRED)
set(BIOMASSE_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
# named in the manual page
set(BIOMASSE_FULL_DATA_DIR ${CMAKE_INSTALL_PREFIX}/${BIOMASSE_INSTALL_DATA_DIR})
set(BIOMASSE_FULL_WINDOW_MODULE_DIR ${CMAKE_INSTALL_PREFIX}/${BIOMASSE_INSTALL_WINDOW_MODULE_DIR})
configure_file(${BIOMASSE_PACKAGING_DIR}/biomasse.1.in ${BIOMASSE_PACKAGING_OUT}/biomasse.1 @ONLY)
foreach(source IN ITEMS ${BIOMASSE_PACKAGING_OUT}/biomasse.1 ${BIOMASSE_PACKAGING_DIR}/changelog)
  get_filename_component(name ${source} NAME)
  execute_process(COMMAND ${BIOMASSE_GZIP} -9n -c ${source} OUTPUT_FILE ${BIOMASSE_PACKAGING_OUT}/${name}.gz
                  RESULT_VARIABLE gzipStatus)
  if(NOT gzipStatus EQUAL 0)
    message(FATAL_ERROR "gzip of ${source} failed: ${gzipStatus}")
  endif()
endforeach()

install(FILES ${BIOMASSE_PACKAGING_OUT}/biomasse.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${BIOMASSE_PACKAGING_DIR}/biomasse.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME biomasse)
install(FILES ${BIOMASSE_PACKAGING_DIR}/copyright ${BIOMASSE_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${BIOMASSE_PACKAGING_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME biomasse)

if(BUILD_TESTING)
  foreach(part IN ITEMS manpage completion)
    add_test(NAME packaging_${part}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/packaging_files_test.sh ${part} $<TARGET_FILE:biomasse>
                     ${BIOMASSE_PACKAGING_OUT}/biomasse.1 ${BIOMASSE_PACKAGING_DIR}/biomasse.bash-completion)
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME biomasse)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "biomass totals per plot and period from forest growth tree lists")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Biomasse turns a directory of tree lists from a forest growth simulator
(one file per plot, one fixed-column line per tree and period) into one
table: for every plot and each of the periods 1 to 11 the above- and
below-ground biomass of the whole plot and of nine species groups, for all
trees, for the deadwood and for the Fst trees.

The table (tab-separated, Windows-1252, CR LF) continues the tables of the
earlier program digit for digit. A progress window, an HTML run report with
charts and a log of the input diagnostics come with it. The program and its
manual page speak German.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BIOMASSE_PACKAGE_MAINTAINER})
# dpkg-shlibdeps finds the libraries (SDL2, SDL2_image, SDL2_ttf, fontconfig
# and Xlib of the window module, the C++ runtime of both); the font the window
# draws its text in is no library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_BIOMASSE_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackageStrip.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The package holds the tree the build was configured for (script/package:
# /usr), so that the paths the manual page names are the package's.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
