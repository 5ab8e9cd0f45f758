# What `cmake --install` puts where, and the packages CPack builds from it: a
# .deb on Linux (`cpack -G DEB`), an NSIS installer for Windows
# (`cpack -G NSIS` in the win32 build).
set(ORVAN_DOCS
    ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/docs/platforms.md)
file(GLOB ORVAN_GUIDE ${PROJECT_SOURCE_DIR}/docs/guide/*.md)
file(GLOB ORVAN_EXAMPLES ${PROJECT_SOURCE_DIR}/examples/*.vok)
set(ORVAN_MAN_PAGES ${PROJECT_SOURCE_DIR}/man/OrvanNT.1 ${PROJECT_SOURCE_DIR}/man/OrvanWNT.1)

if(WIN32)
    # One folder, as Windows programs are installed: the programs at its top.
    set(ORVAN_DOC_DIR docs)
    set(ORVAN_EXAMPLES_DIR examples)
    set(ORVAN_EDITORS_DIR editors)
    set(ORVAN_MAN_DIR docs/man)
else()
    # Named after the package, as Debian wants: /usr/share/doc/orvan.
    set(ORVAN_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvan)
    set(ORVAN_EXAMPLES_DIR ${ORVAN_DOC_DIR}/examples)
    set(ORVAN_EDITORS_DIR ${CMAKE_INSTALL_DATADIR}/orvan/editors)
    set(ORVAN_MAN_DIR ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${ORVAN_DOCS} DESTINATION ${ORVAN_DOC_DIR})
install(FILES ${ORVAN_GUIDE} DESTINATION ${ORVAN_DOC_DIR}/guide)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/guide/images DESTINATION ${ORVAN_DOC_DIR}/guide)
file(GLOB ORVAN_REFERENCE ${PROJECT_SOURCE_DIR}/docs/reference/*.md)
install(FILES ${ORVAN_REFERENCE} DESTINATION ${ORVAN_DOC_DIR}/reference)
install(FILES ${ORVAN_EXAMPLES} DESTINATION ${ORVAN_EXAMPLES_DIR})
install(FILES ${ORVAN_MAN_PAGES} DESTINATION ${ORVAN_MAN_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/editors/README.md DESTINATION ${ORVAN_EDITORS_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/textmate DESTINATION ${ORVAN_EDITORS_DIR})
if(WIN32)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/vim DESTINATION ${ORVAN_EDITORS_DIR})
else()
    # Vim on Debian reads its system-wide add-ons from vimfiles: .vok files
    # are highlighted as soon as the package is installed.
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/vim/
            DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles)
endif()

set(CPACK_PACKAGE_NAME orvan)
set(CPACK_PACKAGE_VENDOR Halvek)
set(CPACK_PACKAGE_CONTACT "Halvek <orvan@halvek.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Interpreter for Vok, a C-syntax scripting language without declarations")
set(CPACK_PACKAGE_DESCRIPTION
    "OrvanNT runs Vok scripts, command-line code and the Vok sections of batch files. Vok has the syntax and operators of C; variables need no declarations, arrays grow at both ends, and names in capitals are environment variables.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY Orvan)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
