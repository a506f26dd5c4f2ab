# Installation and the Debian package (cpack -G DEB in the build folder).
#
# Layout: the application folder /opt/quenmoor holds both programs (the client
# finds Model\Config.ini and Model\Temp beside its executable); /usr/bin links
# to them; schemas and role scripts under /usr/share/quenmoor/db.

set(quenmoor_app_folder opt/quenmoor)

install(TARGETS quenmoor quenmoor-admin RUNTIME DESTINATION ${quenmoor_app_folder})
# The client loads its printing from beside itself at the first print.
install(TARGETS quenmoor-printing LIBRARY DESTINATION ${quenmoor_app_folder})
install(DIRECTORY DESTINATION ${quenmoor_app_folder}/Model/Temp)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/links)
foreach(program quenmoor quenmoor-admin)
  file(CREATE_LINK /${quenmoor_app_folder}/${program} ${CMAKE_BINARY_DIR}/links/${program} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/links/${program} DESTINATION usr/bin)
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/db/ DESTINATION usr/share/quenmoor/db FILES_MATCHING PATTERN "*.sql")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quenmoor.desktop DESTINATION usr/share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quenmoor.svg DESTINATION usr/share/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION usr/share/doc/quenmoor)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quenmoor")
set(CPACK_PACKAGE_CONTACT "Quenmoor maintainers <quenmoor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Examination registration client (考试报名) and its setup tool")
set(CPACK_PACKAGE_DESCRIPTION "Desktop client through which applicants register for a public staff-recruitment examination, and quenmoor-admin, which sets a deployment up (tables, roles, configuration).")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_STRIP_FILES ON)
# The shared libraries the programs link (Qt, the ODBC driver manager,
# libsodium, the C++ runtime) come from dpkg-shlibdeps; these are loaded at
# run time or read as data: Qt's platform plugins and its Chinese texts (the
# message boxes' buttons), the three ODBC drivers the
# connection strings name, the CJK font the windows draw with, and setfacl
# for the temporary folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, odbc-postgresql, libsqliteodbc, tdsodbc, fonts-noto-cjk, acl")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/postinst;${PROJECT_SOURCE_DIR}/packaging/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
