# What `cmake --install` puts under the prefix, and the Debian package made
# of it (cpack -G DEB): the programs under bin/, the extensions' programs
# under libexec/pelloran/, and under share/pelloran/ the resources, the drawn
# images and the extensions' bundles, which the programs find from their own
# place (platform/foundation/ProgramData.h).
include(GNUInstallDirs)
set(PELLORAN_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/pelloran)
set(PELLORAN_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/pelloran)

set(PELLORAN_PROGRAMS pelloran pelloran_ra_cli pelloran_cloud pf_extension_host)
install(TARGETS ${PELLORAN_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(PELLORAN_EXTENSIONS fileprovider:PNXFileProvider picker:PNXDocumentProvider share:PNXShareExtension)
foreach(extension ${PELLORAN_EXTENSIONS})
  string(REPLACE ":" ";" parts ${extension})
  list(GET parts 0 folder)
  list(GET parts 1 program)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${PELLORAN_INSTALL_LIBEXECDIR})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/extensions/${folder}/bundle/
            DESTINATION ${PELLORAN_INSTALL_DATADIR}/extensions/${folder})
  endif()
endforeach()

# The bundle's files, without what only the build reads.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${PELLORAN_INSTALL_DATADIR}/resources
        PATTERN drawing EXCLUDE PATTERN CMakeLists.txt EXCLUDE PATTERN images.table EXCLUDE)
install(DIRECTORY ${PELLORAN_DRAWN_IMAGES}/ DESTINATION ${PELLORAN_INSTALL_DATADIR}/images)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A manual page per program, made from its --help and --version. Not in the
# sanitizer builds, whose programs report their leftovers at exit.
if(NOT PELLORAN_SANITIZE)
  find_program(PELLORAN_HELP2MAN help2man REQUIRED)
  set(manuals)
  set(pelloran_summary "the media application, run against a storage device")
  set(pelloran_ra_cli_summary "remote access to a storage device from the command line")
  set(pelloran_cloud_summary "the storage device's cloud sync from the command line")
  set(pf_extension_host_summary "host and call an extension program")
  foreach(program ${PELLORAN_PROGRAMS})
    set(manual ${PROJECT_BINARY_DIR}/man/${program}.1)
    add_custom_command(
      OUTPUT ${manual}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${PELLORAN_HELP2MAN} --no-info --section=1 "--name=${${program}_summary}" --output=${manual}
              $<TARGET_FILE:${program}>
      COMMAND gzip -9nf ${manual}
      DEPENDS ${program}
      COMMENT "Making the manual page of ${program}"
      VERBATIM)
    list(APPEND manuals ${manual}.gz)
  endforeach()
  add_custom_target(pelloran_manuals ALL DEPENDS ${manuals})
  install(FILES ${manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelloran)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "media application for network storage devices")
set(CPACK_PACKAGE_DESCRIPTION
    "Browses, plays and transfers the media of a storage device on the local network,\n"
    "drawn to a browser page; with its command-line tools for remote access and cloud sync.")
set(CPACK_PACKAGE_CONTACT "Pelloran developers <pelloran@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The shared libraries' packages, read from the programs (dpkg-shlibdeps);
# the face text is measured in and the file types known by name besides.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, media-types")
set(CPACK_STRIP_FILES ON)
include(CPack)
