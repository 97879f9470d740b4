# Installing Kovra as a Linux program, and its Debian package.
#
#   cmake --install build [--prefix DIR]      the executable, its modules, the man
#                                             page, bash completion, desktop entry,
#                                             file type, icon, docs and examples
#   cpack --config build/CPackConfig.cmake -G DEB    a .deb of the same files
#   packaging/build-deb.sh                    a stripped release .deb for /usr
#
# The man page and the completion are made from kovra's own --help texts at
# build time (cmake/HelpPages.cmake), so they say what the program does.
include(GNUInstallDirs)
if(NOT DEFINED KOVRA_MODULE_INSTALL_DIR)
  set(KOVRA_MODULE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/kovra")
endif()

set(help_pages ${PROJECT_BINARY_DIR}/kovra.1 ${PROJECT_BINARY_DIR}/kovra.bash-completion)
add_custom_command(OUTPUT ${help_pages}
  COMMAND ${CMAKE_COMMAND} -DKOVRA=$<TARGET_FILE:kovra> -DVERSION=${PROJECT_VERSION}
          -DMAN=${PROJECT_BINARY_DIR}/kovra.1
          -DCOMPLETION=${PROJECT_BINARY_DIR}/kovra.bash-completion
          -DDOCS=${CMAKE_INSTALL_FULL_DOCDIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/HelpPages.cmake
  DEPENDS kovra ${PROJECT_SOURCE_DIR}/cmake/HelpPages.cmake
  COMMENT "Making the man page and the bash completion from kovra --help")
add_custom_target(kovra_help_pages ALL DEPENDS ${help_pages})

install(TARGETS kovra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
get_property(module_targets GLOBAL PROPERTY KOVRA_MODULE_TARGETS)
install(TARGETS ${module_targets} LIBRARY DESTINATION ${KOVRA_MODULE_INSTALL_DIR})
install(FILES ${PROJECT_BINARY_DIR}/kovra.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/kovra.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kovra)
install(FILES packaging/kovra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/kovra-program.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME kovra.xml)
install(FILES packaging/kovra.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md")
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.kvs" PATTERN "*.events" PATTERN "*.md" PATTERN "*.png"
                       PATTERN "*.jpg" PATTERN "*.wav" PATTERN "*.mid")
# Straight into a system (no DESTDIR, as a package would have it): the file
# type and the desktop entry take effect at once. Packages leave this to the
# system's own triggers.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    find_program(update_mime update-mime-database)
    find_program(update_desktop update-desktop-database)
    if(update_mime)
      execute_process(COMMAND \${update_mime} \"${CMAKE_INSTALL_FULL_DATADIR}/mime\")
    endif()
    if(update_desktop)
      execute_process(COMMAND \${update_desktop} \"${CMAKE_INSTALL_FULL_DATADIR}/applications\")
    endif()
  endif()")

# The Debian package. Its dependencies are those of the executable and the
# modules (dpkg-shlibdeps), and ICU, which the runtime loads by name.
find_package(ICU REQUIRED COMPONENTS uc)
string(REGEX MATCH "^[0-9]+" icu_major "${ICU_VERSION}")
set(CPACK_PACKAGE_NAME kovra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "runs programs of the Kovra language")
set(CPACK_PACKAGE_DESCRIPTION
    "Kovra runs programs of a visual programming language made for games and teaching:\n"
    "tile maps, walking figures and sprites, drawing, sounds and a text console, in a\n"
    "window or headless with virtual time for tests.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "Kovra maintainers <maintainers@kovra.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libicu${icu_major}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_GENERATOR DEB)
include(CPack)

# The install test: into a temporary root, by file type, and from the package.
if(KOVRA_TESTS)
  add_test(NAME Install.IntoATemporaryRootByFileTypeAndFromThePackage
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh
                   ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${CMAKE_INSTALL_PREFIX}
                   ${KOVRA_MODULE_INSTALL_DIR})
endif()
