# Installation as a desktop program (cmake --install, and two .deb packages
# through CPack): the client, the web-process extension (found by the client
# in a folder beside its bin folder), the skin library,
# the menu entry, the icons, the AppStream metainfo and the manual page form
# the component "client" (package jilanzhou); the simulator and the page
# probe, under names of their own, form "tools" (package jilanzhou-tools).
# Each package carries the Debian copyright file and changelog.

set(JLZ_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(JLZ_PACKAGING_BIN ${PROJECT_BINARY_DIR}/packaging)
find_program(JLZ_GZIP gzip REQUIRED)

# Manual pages and the changelog are installed compressed, as Debian's policy
# asks: gzip -9, without the file's name and time, so the bytes depend only on
# the text.
set(jlz_gzipped)
foreach(text IN ITEMS man/jilanzhou.1 man/jilanzhou-backoffice.1 man/jilanzhou-pageprobe.1 changelog)
  set(out ${JLZ_PACKAGING_BIN}/${text}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${JLZ_PACKAGING}/${text} ${JLZ_PACKAGING_BIN}/${text}
    COMMAND ${JLZ_GZIP} -9nf ${JLZ_PACKAGING_BIN}/${text}
    DEPENDS ${JLZ_PACKAGING}/${text} VERBATIM)
  list(APPEND jlz_gzipped ${out})
endforeach()
add_custom_target(jlz_packaging_files ALL DEPENDS ${jlz_gzipped})

# Shared objects here are modules the programs load by path, not libraries
# for the dynamic linker: read-only, like every library Debian installs.
set(jlz_library_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# --- jilanzhou: the client ---------------------------------------------------
install(TARGETS jilanzhou RUNTIME DESTINATION bin COMPONENT client)
# The modules live in the package's private folder, lib/jilanzhou, one level
# down: a shared object right under lib/ or lib/<folder>/ makes CPack add
# ldconfig calls to the package, needless for modules that are loaded by path
# and that ldconfig never reads. The client looks for the web-process
# extension in lib/jlz-web-extensions beside its bin folder: a link to the
# extension's folder. The engine loads every module in that folder: the
# extension stays alone there.
install(TARGETS jlz_web_extension LIBRARY DESTINATION lib/jilanzhou/web-extensions COMPONENT client
        PERMISSIONS ${jlz_library_permissions})
# An install over an earlier one, where that folder held the extension
# itself, takes the old extension out first; a folder holding anything else
# stops the install.
install(CODE "
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/jlz-web-extensions\")
  if(IS_DIRECTORY \"\${link}\" AND NOT IS_SYMLINK \"\${link}\")
    file(REMOVE \"\${link}/libjlz_web_extension.so\")
    file(GLOB rest \"\${link}/*\")
    if(NOT rest)
      file(REMOVE_RECURSE \"\${link}\")
    endif()
  endif()
  message(STATUS \"Installing: \${link}\")
  file(CREATE_LINK jilanzhou/web-extensions \"\${link}\" SYMBOLIC)" COMPONENT client)
# The same stripped bytes the client carries and writes out, so the client
# loads this copy rather than writing one of its own to use.
install(FILES ${JLZ_SKIN_LIBRARY_SHIPPED} DESTINATION lib/jilanzhou/skin COMPONENT client
        PERMISSIONS ${jlz_library_permissions})
# Named after the application's id on the session bus: the desktop finds the
# entry of a notice or a window by that id.
install(FILES ${PROJECT_SOURCE_DIR}/resources/jilanzhou.desktop DESTINATION share/applications
        RENAME test.jl.jilanzhou.desktop COMPONENT client)
if(JLZ_THEME_ICONS)
  install(DIRECTORY ${JLZ_THEME_ICONS}/ DESTINATION share/icons/hicolor COMPONENT client)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/resources/jilanzhou.svg DESTINATION share/icons/hicolor/scalable/apps
        COMPONENT client)
# AppStream wants the file named after the component's id.
install(FILES ${PROJECT_SOURCE_DIR}/resources/jilanzhou.metainfo.xml DESTINATION share/metainfo
        RENAME test.jl.jilanzhou.metainfo.xml COMPONENT client)
install(FILES ${JLZ_PACKAGING_BIN}/man/jilanzhou.1.gz DESTINATION share/man/man1 COMPONENT client)

# --- jilanzhou-tools: the simulator and the page probe -----------------------
install(PROGRAMS $<TARGET_FILE:backoffice> DESTINATION bin RENAME jilanzhou-backoffice COMPONENT tools)
install(PROGRAMS $<TARGET_FILE:pageprobe> DESTINATION bin RENAME jilanzhou-pageprobe COMPONENT tools)
install(FILES ${JLZ_PACKAGING_BIN}/man/jilanzhou-backoffice.1.gz ${JLZ_PACKAGING_BIN}/man/jilanzhou-pageprobe.1.gz
        DESTINATION share/man/man1 COMPONENT tools)

# Both packages: the copyright file and the changelog, in each package's
# documentation folder (a native package's changelog is changelog.gz).
foreach(component IN ITEMS client tools)
  if(component STREQUAL "client")
    set(package jilanzhou)
  else()
    set(package jilanzhou-${component})
  endif()
  install(FILES ${JLZ_PACKAGING}/copyright ${JLZ_PACKAGING_BIN}/changelog.gz
          DESTINATION share/doc/${package} COMPONENT ${component})
endforeach()

# A stripping install (cmake --install --strip, and CPack) strips every
# program and module as Debian's dh_strip does: the debug information, and the
# compiler's .comment and .note sections. install(PROGRAMS) copies files as
# they are, so the two tools would keep their debug information otherwise.
function(jlz_strip_installed component)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(file ${ARGN})
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\" RESULT_VARIABLE failed)
        if(failed)
          message(FATAL_ERROR \"cannot strip \${file}\")
        endif()
      endforeach()
    endif()" COMPONENT ${component})
endfunction()
jlz_strip_installed(client bin/jilanzhou lib/jilanzhou/web-extensions/libjlz_web_extension.so
                    lib/jilanzhou/skin/SkinH_EL.dll)
jlz_strip_installed(tools bin/jilanzhou-backoffice bin/jilanzhou-pageprobe)

# --- the packages -------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jilanzhou)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Jilanzhou <kf@jl.test>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE jilanzhou)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME jilanzhou)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME jilanzhou-tools)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION web)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION devel)
# The libraries the programs link decide the rest of each package's
# dependencies (dpkg-shlibdeps). A font with Chinese characters is needed
# besides: without one every label, menu and page shows empty boxes. The
# probe loads the client's web-process extension, from the client's package.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-wqy-zenhei | fonts-wqy-microhei")
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "jilanzhou (= ${PROJECT_VERSION})")
# The first line is the synopsis, the rest the long description; CPack
# indents it as the control file wants. CPACK_PACKAGE_DESCRIPTION_SUMMARY
# stays unset, or CPack would put it in front of both packages' texts.
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "desktop client of the Jilanzhou website-building service
A site owner logs in to the back office of the Jilanzhou website-building
service, or registers an account, and manages the site from one console
window: articles, products, pictures, templates and the site's settings,
in the back office's own pages shown in an embedded WebKitGTK browser.

The client fills in and sends the server's own web forms; between runs it
keeps only the console window's size, never a password. Its texts are
Chinese, so it depends on a font with Chinese characters.")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "back-office simulator and page probe for the Jilanzhou client
jilanzhou-backoffice is a small web server on 127.0.0.1 that behaves like
the Jilanzhou back office as the client sees it: the login and registration
forms with their captcha pictures, a session cookie and every console page.
It lets one try the client without an account, and misbehaves on request
(slow, broken or cut-off answers) for reliability tests.

jilanzhou-pageprobe loads a web page in the client's browser control,
attaches the client's page object and runs operations read from standard
input, answering each with one line of JSON.")
include(CPack)
