# The release as users get it (release/): the installer and its uninstaller,
# the zip and the sums, and signing. The installer writes the list of
# installed programs, so its tests run in a Wine prefix of their own, made
# once in the build tree, one test at a time.
set(release_prefix ${CMAKE_BINARY_DIR}/release-tests/wineprefix)

quindle_program(test_installer test_installer.cpp)
target_link_libraries(test_installer PRIVATE player_host GTest::gtest_main version advapi32)
add_dependencies(test_installer release)

add_test(NAME Release.Installer
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_in_prefix.sh ${release_prefix}
          $<TARGET_FILE:session_holder> $<TARGET_FILE:test_installer>)
add_test(NAME Release.Signing
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/signing.sh ${QUINDLE_RELEASE_DESCRIPTION} ${release_prefix}
          $<TARGET_FILE:session_holder> $<TARGET_FILE:quindle_player>
          ${CMAKE_BINARY_DIR}/release-tests/signing)
# The installer's pages in German: the case of their texts once more, with
# the user's language German. Wine takes it from the locale, built here so
# that the machine needs none installed (tools/winerun finds it).
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/locale/de_DE.UTF-8/LC_CTYPE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale
  COMMAND localedef -i de_DE -f UTF-8 ${CMAKE_BINARY_DIR}/locale/de_DE.UTF-8 || true
  VERBATIM)
add_custom_target(quindle_german_locale ALL DEPENDS ${CMAKE_BINARY_DIR}/locale/de_DE.UTF-8/LC_CTYPE)
add_dependencies(test_installer quindle_german_locale)
add_test(NAME Release.InstallerGerman
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_in_prefix.sh ${release_prefix}
          $<TARGET_FILE:session_holder> $<TARGET_FILE:test_installer>
          --gtest_filter=Installer.FolderPageAndRefusalsSpeakOfThePlayersFolder)
set_tests_properties(Release.InstallerGerman PROPERTIES RESOURCE_LOCK release_prefix TIMEOUT 120
  ENVIRONMENT "QUINDLE_RELEASE_DIR=${QUINDLE_RELEASE_DIR};LC_ALL=de_DE.UTF-8")
set_tests_properties(Release.Installer Release.Signing PROPERTIES
  RESOURCE_LOCK release_prefix TIMEOUT 120 ENVIRONMENT QUINDLE_RELEASE_DIR=${QUINDLE_RELEASE_DIR})
# The first run makes the prefix (15 s and more): it starts early, beside the
# other tests, rather than last.
set_tests_properties(Release.Installer PROPERTIES COST 1000)

add_test(NAME Release.FilesZipAndSums
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_release.sh ${QUINDLE_RELEASE_DESCRIPTION}
          ${QUINDLE_RELEASE_DIR} ${PROJECT_SOURCE_DIR}/lang)
set_tests_properties(Release.FilesZipAndSums PROPERTIES TIMEOUT 60)
