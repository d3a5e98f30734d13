# Where `make install` puts the programs (FHS: bin/, share/man/man1 and man5,
# share/doc/brevlin with the cron and systemd examples) and how `make deb`
# packages the same files under /usr.
include(GNUInstallDirs)

set(BREVLIN_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/brevlin)

install(TARGETS brevlin brevset brevconv brevmsg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog go compressed, as Debian keeps them
# (gzip -9n: no name or time inside, so the same sources give the same bytes).
set(BREVLIN_GZIPPED)
foreach(source man/brevlin.1 man/brevset.1 man/brevconv.1 man/brevmsg.1 man/brevlin.5
               contrib/changelog)
  get_filename_component(name ${source} NAME)
  set(gzipped ${CMAKE_BINARY_DIR}/gzipped/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gzipped
                     COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/${source} > ${gzipped}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND BREVLIN_GZIPPED ${gzipped})
endforeach()
add_custom_target(brevlin_gzipped ALL DEPENDS ${BREVLIN_GZIPPED})
set(gz ${CMAKE_BINARY_DIR}/gzipped)
install(FILES ${gz}/brevlin.1.gz ${gz}/brevset.1.gz ${gz}/brevconv.1.gz ${gz}/brevmsg.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${gz}/brevlin.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES README.md contrib/copyright ${gz}/changelog.gz DESTINATION ${BREVLIN_DOC_DIR})
install(FILES contrib/brevlin.env DESTINATION ${BREVLIN_DOC_DIR}/examples)
# The systemd units go where systemd finds them (lib/systemd/system of the
# prefix), not enabled: a sysop enables the timer of a configuration.
set(BREVLIN_UNIT_DIR lib/systemd/system)
install(FILES contrib/brevlin.timer contrib/brevlin@.timer DESTINATION ${BREVLIN_UNIT_DIR})
# The crontab example and the services name the programs where this install
# puts them: made when installing, from the prefix of that install (the
# package's is /usr).
foreach(made crontab.example:${BREVLIN_DOC_DIR}/examples brevlin.service:${BREVLIN_UNIT_DIR}
             brevlin@.service:${BREVLIN_UNIT_DIR})
  string(REPLACE ":" ";" made ${made})
  list(GET made 0 example)
  list(GET made 1 destination)
  install(CODE "
    file(READ \"${CMAKE_SOURCE_DIR}/contrib/${example}.in\" text)
    string(REPLACE \"@BINDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" text \"\${text}\")
    file(WRITE \"${CMAKE_BINARY_DIR}/examples/${example}\" \"\${text}\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\"
         TYPE FILE FILES \"${CMAKE_BINARY_DIR}/examples/${example}\")
  ")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brevlin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Brevlin)
set(CPACK_PACKAGE_CONTACT "Brevlin maintainers <maintainers@brevlin.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FidoNet BBS statistics: bulletins and a daily report")
set(CPACK_PACKAGE_DESCRIPTION
    "Brevlin reads the day's counters of the InterMail mailer, writes an
ANSI and a plain-text bulletin for the BBS program, and once a day posts
a report message into a *.MSG, JAM or Squish message base. It comes with
brevset, the full-screen setup program, brevconv, the converter of the
earlier configuration layout, and brevmsg, which reads any message area.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
