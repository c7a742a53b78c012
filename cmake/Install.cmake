# SPDX-License-Identifier: MIT
# cmake --install and cpack -G DEB.
#
# The programs find their data as ../share/pellex from their own folder, so the
# installed tree works under any prefix, in a DESTDIR staging folder, and after
# being moved as a whole.
include(GNUInstallDirs)

if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share"
   OR NOT CMAKE_INSTALL_LIBEXECDIR STREQUAL "libexec")
  message(FATAL_ERROR "The programs look for their data in ../share/pellex and their helper in "
                      "../libexec/pellex beside bin/: keep CMAKE_INSTALL_BINDIR=bin, "
                      "CMAKE_INSTALL_DATADIR=share and CMAKE_INSTALL_LIBEXECDIR=libexec.")
endif()

# Two parts, which the Debian build makes two packages of: "list" is pellex-list with
# what it needs and has no Qt; "window" is the window and pellex-list's print helper.
install(TARGETS pellex-list RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT list)
install(TARGETS pellex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT window)
install(TARGETS pellex-list-print RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/pellex
  COMPONENT window)

# The same files data/CMakeLists.txt copies into the build tree.
file(GLOB PELLEX_INSTALL_DATA CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/data/*.txt ${PROJECT_SOURCE_DIR}/data/*.bmp ${PROJECT_SOURCE_DIR}/data/*.png)
list(FILTER PELLEX_INSTALL_DATA EXCLUDE REGEX "/CMakeLists\\.txt$")
install(FILES ${PELLEX_INSTALL_DATA} DESTINATION ${CMAKE_INSTALL_DATADIR}/pellex COMPONENT window)
install(FILES ${PELLEX_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/pellex/translations COMPONENT window)

install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${PELLEX_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${PELLEX_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT window)
# "List with Trelm Pellex" in the context menus of file managers that read
# installed actions: Dolphin's service menus, Nemo's actions, and the file-manager
# actions that Caja reads.
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${PELLEX_APP_ID}.servicemenu.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus RENAME ${PELLEX_APP_ID}.desktop
  COMPONENT window)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${PELLEX_APP_ID}.nemo_action
  DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions COMPONENT window)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${PELLEX_APP_ID}.action.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/file-manager/actions RENAME ${PELLEX_APP_ID}.desktop
  COMPONENT window)

# Man pages go in compressed, as Debian keeps them.
find_program(PELLEX_GZIP gzip REQUIRED)
set(PELLEX_MAN_OUTPUTS)
foreach(page pellex.1 pellex-list.1)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${PELLEX_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/data/man/${page} > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/man/${page})
  list(APPEND PELLEX_MAN_OUTPUTS ${out})
endforeach()
add_custom_target(pellex_man ALL DEPENDS ${PELLEX_MAN_OUTPUTS})
install(FILES ${CMAKE_BINARY_DIR}/man/pellex-list.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT list)
install(FILES ${CMAKE_BINARY_DIR}/man/pellex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT window)

# Shell completions where each shell looks for those of installed packages.
install(FILES ${CMAKE_BINARY_DIR}/completion/pellex-list.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pellex-list
  COMPONENT list)
# zsh looks in vendor-completions for the system's packages (under /usr) and in
# site-functions under any other prefix; the prefix is known at install time only.
install(CODE "set(PELLEX_ZSH_FILE \"${CMAKE_BINARY_DIR}/completion/pellex-list.zsh\")
  set(PELLEX_DATADIR \"${CMAKE_INSTALL_DATADIR}\")" COMPONENT list)
install(CODE [[
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(zsh_dir "${CMAKE_INSTALL_PREFIX}/${PELLEX_DATADIR}/zsh/vendor-completions")
  else()
    set(zsh_dir "${CMAKE_INSTALL_PREFIX}/${PELLEX_DATADIR}/zsh/site-functions")
  endif()
  file(INSTALL "${PELLEX_ZSH_FILE}" DESTINATION "${zsh_dir}" RENAME _pellex-list)
]] COMPONENT list)
install(FILES ${CMAKE_BINARY_DIR}/completion/pellex-list.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT list)

# The licence, machine-readable, and the changelog, as Debian keeps them.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE PELLEX_LICENSE_LINES)
set(PELLEX_LICENSE_BODY)
set(PELLEX_PAST_NOTICE OFF)
foreach(line IN LISTS PELLEX_LICENSE_LINES)
  # The body starts after the copyright line, which the header already names.
  if(PELLEX_PAST_NOTICE AND (PELLEX_LICENSE_BODY OR NOT line STREQUAL ""))
    if(line STREQUAL "")
      string(APPEND PELLEX_LICENSE_BODY " .\n")
    else()
      string(APPEND PELLEX_LICENSE_BODY " ${line}\n")
    endif()
  elseif(line MATCHES "^Copyright \\(c\\)")
    set(PELLEX_PAST_NOTICE ON)
  endif()
endforeach()
string(STRIP "${PELLEX_LICENSE_BODY}" PELLEX_LICENSE_BODY)
set(PELLEX_LICENSE_BODY " ${PELLEX_LICENSE_BODY}")
configure_file(${PROJECT_SOURCE_DIR}/data/debian/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
# changelog: the program's releases; changelog.Debian: the package's revisions.
set(PELLEX_CHANGELOGS)
foreach(name changelog changelog.Debian)
  set(out ${CMAKE_BINARY_DIR}/doc/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${PELLEX_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/data/debian/${name} > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/debian/${name})
  list(APPEND PELLEX_CHANGELOGS ${out})
endforeach()
add_custom_target(pellex_changelog ALL DEPENDS ${PELLEX_CHANGELOGS})
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pellex COMPONENT window)
# What only a Debian package carries: the package's own changelog and each
# package's documents under its own name. A plain install leaves
# them out (EXCLUDE_FROM_ALL); the package build installs its parts one by one
# and so takes them in.
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pellex COMPONENT window EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${PELLEX_CHANGELOGS}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pellex-list COMPONENT list EXCLUDE_FROM_ALL)

# A stripped install (cpack, cmake --install --strip) also drops the compiler's
# .comment note, as Debian's own packages do.
foreach(component list window)
  if(component STREQUAL "list")
    set(programs ${CMAKE_INSTALL_BINDIR}/pellex-list)
  else()
    set(programs ${CMAKE_INSTALL_BINDIR}/pellex ${CMAKE_INSTALL_LIBEXECDIR}/pellex/pellex-list-print)
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program ${programs})
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()" COMPONENT ${component})
endforeach()

# A plugin the staged-install check loads into the installed window; not installed.
if(PELLEX_TESTS)
  add_library(pellex_help_probe MODULE ${PROJECT_SOURCE_DIR}/tests/install/HelpProbe.cpp)
  set_target_properties(pellex_help_probe PROPERTIES AUTOMOC ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probe/generic)
  target_link_libraries(pellex_help_probe PRIVATE Qt6::Widgets)
endif()

# Two packages from the one source: pellex-list, which needs no Qt and suits a
# server, and pellex, the window, which depends on it. Each description's first
# line is its package's summary.
set(CPACK_PACKAGE_NAME pellex)
set(CPACK_PACKAGE_VENDOR Trelm)
set(CPACK_PACKAGE_CONTACT "Trelm <pellex@trelm.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://www.trelm.example/)
set(CPACK_PACKAGE_INSTALL_DIRECTORY pellex)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL list window)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_WINDOW_DEPENDS list)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 2)
# Up to 3.1-1 pellex carried pellex-list itself.
set(CPACK_DEBIAN_LIST_PACKAGE_BREAKS "pellex (<< 3.1-2)")
set(CPACK_DEBIAN_LIST_PACKAGE_REPLACES "pellex (<< 3.1-2)")
set(CPACK_DEBIAN_PACKAGE_SOURCE pellex)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_LIST_PACKAGE_NAME pellex-list)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME pellex)
set(CPACK_DEBIAN_LIST_DESCRIPTION
  "list a folder or a whole tree from the command line\n"
  "pellex-list lists a directory, or the whole tree below it, one line per file:\n"
  "path or name, creation, last-access and last-write times, attributes and\n"
  "sizes, as comma- or tab-delimited text or JSON Lines, with checksums,\n"
  "snapshots and their comparison. It needs no display and no desktop\n"
  "libraries. Printing to PDF comes with the pellex package.")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
  "list a folder or a whole tree, then save or print the list\n"
  "Trelm Pellex lists a directory, or the whole tree below it, one line per file:\n"
  "path or name, creation, last-access and last-write times, attributes and\n"
  "sizes. The listing is sorted and filtered in a window, saved as comma- or\n"
  "tab-delimited text or printed. This package has the window and the print\n"
  "code, which pellex-list uses for --pdf.")
foreach(var CPACK_DEBIAN_LIST_DESCRIPTION CPACK_DEBIAN_WINDOW_DESCRIPTION)
  string(JOIN "" ${var} ${${var}})
endforeach()
# Dependencies from the libraries the programs link (dpkg-dev), else by name.
# libqt6gui6 also holds the xcb and offscreen platform plugins.
find_program(PELLEX_SHLIBDEPS dpkg-shlibdeps)
if(PELLEX_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_LIST_PACKAGE_DEPENDS "libssl3, libxxhash0")
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), \
libqt6widgets6 (>= 6.4), libqt6printsupport6 (>= 6.4), libssl3, libxxhash0")
endif()
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_WINDOW_PACKAGE_SUGGESTS "xdg-utils")
set(CPACK_DEBIAN_LIST_PACKAGE_SUGGESTS "pellex")
include(CPack)
