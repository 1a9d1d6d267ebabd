# The modules written for the language tests (the set `modules`,
# cmake/fixture.cmake).

# The German translation's script, as the build writes it from lang/de.po.
if(TARGET translation_de)
  get_target_property(de_script translation_de QUINDLE_SCRIPT)
  quindle_fixture(modules de SCRIPT ${de_script})
endif()
quindle_fixture(modules no_build_date SCRIPT fixtures/no_build_date.rc)
quindle_fixture(modules mismatched SCRIPT fixtures/mismatched.rc)
quindle_fixture(modules two_translations SCRIPT fixtures/two_translations.rc)
# A complete French dialog, and one that lacks most controls.
quindle_fixture(modules dialog_full LAYOUT fixtures/dialog_full.changes)
quindle_fixture(modules dialog_partial SCRIPT fixtures/dialog_partial.rc)
# A dialog 1 without a single control the dialog procedure reaches.
quindle_fixture(modules odd_language SCRIPT fixtures/odd_language.rc)

# fixture_strings(name entry0 entry1 entry2): the complete dialog of
# dialog_full with string entries of its own.
function(fixture_strings name entry0 entry1 entry2)
  quindle_fixture(modules ${name} LAYOUT fixtures/dialog_full.changes CHANGE "IDS_TITLE_VERSION text \"${entry0}\""
    CHANGE "IDS_MAKER_LINE text \"${entry1}\"" CHANGE "IDS_BUILD_DATE text \"${entry2}\"")
endfunction()
# Entries far beyond 1024 characters.
string(REPEAT "L" 3000 long0)
string(REPEAT "M" 1500 long1)
string(REPEAT "D" 2000 long2)
fixture_strings(long_entries "%s v%s ${long0}" "Maker %s ${long1}"
  "Build date: %.2d:%.2d:%.2d %.2d/%.2d/%.4d ${long2}")
# Directives that do not match the plug-in's own: more texts than values, a
# text where a number goes.
string(REPEAT "%s " 20 many_texts)
fixture_strings(wrong_directives "${many_texts}" "%s by %s and %s" "Built %s on %s at %d")

# Not a module at all.
quindle_fixture(modules not_a_module COPY fixtures/not_a_module.txt)

# A module with code, which would leave a mark if it ran: not resource-only.
quindle_fixture(modules with_code CODE fixtures/marker_module.cpp fixtures/marker_module.rc)
