# Installation as a desktop program (cmake --install, and a .deb through
# CPack): the client, the web-process extension in its folder beside the
# client's bin folder (where the client looks for it), the skin library,
# the simulator and the page probe under names of their own, the menu entry
# and the program's icon in the freedesktop places.

install(TARGETS jilanzhou RUNTIME DESTINATION bin)
# The engine loads every module in the extension's folder: it stays alone there.
install(TARGETS jlz_web_extension LIBRARY DESTINATION lib/jlz-web-extensions)
install(TARGETS SkinH_EL LIBRARY DESTINATION lib/jilanzhou)
install(PROGRAMS $<TARGET_FILE:backoffice> DESTINATION bin RENAME jilanzhou-backoffice)
install(PROGRAMS $<TARGET_FILE:pageprobe> DESTINATION bin RENAME jilanzhou-pageprobe)
install(FILES ${PROJECT_SOURCE_DIR}/resources/jilanzhou.desktop DESTINATION share/applications)
if(JLZ_THEME_ICONS)
  install(DIRECTORY ${JLZ_THEME_ICONS}/ DESTINATION share/icons/hicolor)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jilanzhou)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Jilanzhou <kf@jl.test>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of the Jilanzhou website-building service")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
# The libraries the programs link decide the package's dependencies, and a
# font with Chinese characters is needed besides: without one every label,
# menu and page shows empty boxes. CPack adds the libraries to this list.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-wqy-zenhei | fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
