# The programs as a desktop installs them (paths by GNUInstallDirs), all in the
# component Pictora_Programs:
#   bin/pictora, bin/pictora-viewer;
#   share/applications/ID.desktop, share/metainfo/ID.metainfo.xml;
#   share/icons/hicolor/scalable/apps/ID.svg and SIZExSIZE/apps/ID.png;
#   share/man/man1/pictora.1.gz, pictora-viewer.1.gz;
#   bash, zsh and fish completions of pictora;
#   share/doc/pictora/copyright and changelog.gz (for the Debian package).
# and the Debian package made of them (scripts/package runs CPack).
include(GNUInstallDirs)

set(PICTORA_HOMEPAGE "https://pictora.org" CACHE STRING "Home page named by the AppStream data and the package")
# The day this version was released: the AppStream release and the package's
# changelog carry it, so that two builds of one version make the same files.
set(PICTORA_RELEASE_DATE 2026-12-13)
set(PICTORA_RELEASE_DATE_RFC2822 "Sun, 13 Dec 2026 12:00:00 +0000")

set(PICTORA_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(PICTORA_DATA_OUT ${PROJECT_BINARY_DIR}/data)
set(PICTORA_COMPONENT Pictora_Programs)

install(TARGETS pictora-cli pictora-viewer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${PICTORA_COMPONENT})

install(FILES ${PICTORA_DATA_DIR}/${PICTORA_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${PICTORA_COMPONENT})
configure_file(${PICTORA_DATA_DIR}/${PICTORA_APP_ID}.metainfo.xml.in
  ${PICTORA_DATA_OUT}/${PICTORA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PICTORA_DATA_OUT}/${PICTORA_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT ${PICTORA_COMPONENT})

# The icon: the drawing, and pictures of it for the sizes a desktop asks for,
# drawn at build time.
set(PICTORA_ICON_SVG ${PICTORA_DATA_DIR}/icons/${PICTORA_APP_ID}.svg)
install(FILES ${PICTORA_ICON_SVG}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT ${PICTORA_COMPONENT})
find_program(PICTORA_RSVG_CONVERT rsvg-convert)
if(PICTORA_RSVG_CONVERT)
  set(PICTORA_ICON_PNGS)
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${PICTORA_DATA_OUT}/icons/${size}x${size}/${PICTORA_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PICTORA_DATA_OUT}/icons/${size}x${size}
      COMMAND ${PICTORA_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PICTORA_ICON_SVG}
      DEPENDS ${PICTORA_ICON_SVG}
      VERBATIM)
    list(APPEND PICTORA_ICON_PNGS ${png})
    install(FILES ${png}
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT ${PICTORA_COMPONENT})
  endforeach()
  add_custom_target(pictora_icons ALL DEPENDS ${PICTORA_ICON_PNGS})
else()
  message(WARNING "rsvg-convert (librsvg2-bin) not found: only the scalable icon is installed")
endif()

# Man pages, compressed as Debian's policy wants them; gzip -n keeps them the
# same from build to build.
find_program(PICTORA_GZIP gzip REQUIRED)
configure_file(${PICTORA_DATA_DIR}/pictora-viewer.1.in ${PICTORA_DATA_OUT}/pictora-viewer.1 @ONLY)
configure_file(${PICTORA_DATA_DIR}/changelog.in ${PICTORA_DATA_OUT}/changelog @ONLY)
set(PICTORA_GZIPPED)
foreach(source IN ITEMS ${PICTORA_CLI_DOCS_DIR}/pictora.1 ${PICTORA_DATA_OUT}/pictora-viewer.1 ${PICTORA_DATA_OUT}/changelog)
  get_filename_component(name ${source} NAME)
  set(gz ${PICTORA_DATA_OUT}/gz/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PICTORA_DATA_OUT}/gz
    COMMAND sh -c "${PICTORA_GZIP} -9nc \"$0\" > \"$1\"" ${source} ${gz}
    DEPENDS ${source} pictora_cli_docs
    VERBATIM)
  list(APPEND PICTORA_GZIPPED ${gz})
endforeach()
add_custom_target(pictora_compressed_docs ALL DEPENDS ${PICTORA_GZIPPED})
install(FILES ${PICTORA_DATA_OUT}/gz/pictora.1.gz ${PICTORA_DATA_OUT}/gz/pictora-viewer.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${PICTORA_COMPONENT})

# Completions where bash-completion, zsh and fish look for them.
install(FILES ${PICTORA_CLI_DOCS_DIR}/pictora.bash RENAME pictora
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT ${PICTORA_COMPONENT})
install(FILES ${PICTORA_CLI_DOCS_DIR}/_pictora
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT ${PICTORA_COMPONENT})
install(FILES ${PICTORA_CLI_DOCS_DIR}/pictora.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT ${PICTORA_COMPONENT})

configure_file(${PICTORA_DATA_DIR}/copyright ${PICTORA_DATA_OUT}/copyright @ONLY)
install(FILES ${PICTORA_DATA_OUT}/copyright ${PICTORA_DATA_OUT}/gz/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/pictora COMPONENT ${PICTORA_COMPONENT})

# ---- The Debian package: the programs and their data, one package, its
# dependencies found by dpkg-shlibdeps. The library and its headers stay out:
# the programs link it statically.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pictora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pictora developers")
set(CPACK_PACKAGE_CONTACT "The Pictora developers <pictora@pictora.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture viewer with colour adjustments, effects and a batch tool")
set(CPACK_PACKAGE_DESCRIPTION "Pictora opens JPEG photos and PNG, BMP, GIF, WebP, TIFF, HEIC and AVIF
pictures, turns phone photos upright, applies their colour profiles and
browses the pictures of a folder. Its sliders change brightness, contrast and
saturation; its effects invert, gray and flip pictures, with undo.

The command-line tool pictora applies the same adjustments, effects and
conversions to picture files, whole folders in parallel.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PICTORA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The readers of WebP, TIFF and the other formats are Qt's plug-ins, which
# no program links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${PICTORA_COMPONENT})
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
