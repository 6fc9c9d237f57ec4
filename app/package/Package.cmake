# What the desktop game installs beside its programs, and the Debian package CPack makes of it
# (tools/package builds it). The package lays the game out as the programs look for it: the
# scenes in share/orbivale/scenes, one folder up from bin/ and across.

# Manual pages and the changelog go in compressed, without a time stamp, as Debian keeps them.
set(ORBIVALE_PACKAGE_OUT ${CMAKE_BINARY_DIR}/package)
set(ORBIVALE_MAN_PAGES ${PROJECT_SOURCE_DIR}/app/player/orbivale.6
    ${PROJECT_SOURCE_DIR}/app/sim/orbivale-sim.6 ${PROJECT_SOURCE_DIR}/app/lint/orbivale-lint.6)
set(ORBIVALE_COMPRESSED)
foreach(source IN LISTS ORBIVALE_MAN_PAGES ITEMS ${PROJECT_SOURCE_DIR}/app/package/changelog)
  get_filename_component(name ${source} NAME)
  set(out ${ORBIVALE_PACKAGE_OUT}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORBIVALE_PACKAGE_OUT}
    COMMAND gzip -9nc ${source} > ${out}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND ORBIVALE_COMPRESSED ${out})
endforeach()
add_custom_target(orbivale_package_files ALL DEPENDS ${ORBIVALE_COMPRESSED})

foreach(name orbivale orbivale-sim orbivale-lint)
  install(FILES ${ORBIVALE_PACKAGE_OUT}/${name}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/app/player/orbivale.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME org.orbivale.Orbivale.metainfo.xml)
install(FILES ${PROJECT_SOURCE_DIR}/app/package/copyright ${ORBIVALE_PACKAGE_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orbivale)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbivale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "maze-chase arcade game: eat every pellet, dodge the ghosts")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer the Nomlet through a maze and eat every pellet while four ghosts
hunt it; a super pellet turns the tables for a while. Endless mode replays
one maze level after level; puzzle mode has nine mazes that unlock one by
one. Steer with swipes of the mouse, the keys or a gamepad.
.
The package also holds orbivale-sim, which plays any scene with no window
and traces every frame, and orbivale-lint, which checks scene files.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Orbivale developers <maintainers@users.noreply.c-seed-5718b2b9.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The labels' font is the system's, found through fontconfig. The sound mixer is opened when
# the sound is, so the library scan does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-league-spartan, libsdl2-mixer-2.0-0")
include(CPack)
