# Where `make install` puts the programs (FHS: bin/, share/man/man1 and man5,
# share/doc/brevlin with the cron and systemd examples) and how `make deb`
# packages the same files under /usr.
include(GNUInstallDirs)

set(BREVLIN_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/brevlin)

install(TARGETS brevlin brevset brevconv brevmsg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/brevlin.1 man/brevset.1 man/brevconv.1 man/brevmsg.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES man/brevlin.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES README.md DESTINATION ${BREVLIN_DOC_DIR})
install(FILES contrib/brevlin.timer contrib/brevlin@.timer contrib/brevlin.env
        DESTINATION ${BREVLIN_DOC_DIR}/examples)
# The crontab example and the units name the programs where this install
# puts them: made when installing, from the prefix of that install (the
# package's is /usr).
foreach(example crontab.example brevlin.service brevlin@.service)
  install(CODE "
    file(READ \"${CMAKE_SOURCE_DIR}/contrib/${example}.in\" text)
    string(REPLACE \"@BINDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" text \"\${text}\")
    file(WRITE \"${CMAKE_BINARY_DIR}/examples/${example}\" \"\${text}\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${BREVLIN_DOC_DIR}/examples\"
         TYPE FILE FILES \"${CMAKE_BINARY_DIR}/examples/${example}\")
  ")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brevlin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Brevlin)
set(CPACK_PACKAGE_CONTACT "Brevlin maintainers <brevlin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "statistics generator for an InterMail FidoNet BBS, with its setup, converter and reader")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
