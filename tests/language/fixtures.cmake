# The modules written for the language tests (the set `modules`,
# cmake/fixture.cmake).

# The German translation's script, as the build writes it from lang/de.po.
get_target_property(de_script translation_de QUINDLE_SCRIPT)
quindle_fixture(modules de SCRIPT ${de_script})
quindle_fixture(modules no_build_date SCRIPT fixtures/no_build_date.rc)
quindle_fixture(modules mismatched SCRIPT fixtures/mismatched.rc)
quindle_fixture(modules two_translations SCRIPT fixtures/two_translations.rc)
# A complete French dialog, and one that lacks most controls.
quindle_fixture(modules dialog_full SCRIPT fixtures/dialog_full.rc)
quindle_fixture(modules dialog_partial SCRIPT fixtures/dialog_partial.rc)
# A dialog 1 without a single control the dialog procedure reaches.
quindle_fixture(modules odd_language SCRIPT fixtures/odd_language.rc)

# fixture_strings(name entry0 entry1 entry2): the complete dialog of
# dialog_full.rc with a string table of its own.
set(full_strings "STRINGTABLE
BEGIN
    IDS_TITLE_VERSION   \"%s, version %s\"
    IDS_MAKER_LINE      \"Réalisé par %s\"
    IDS_BUILD_DATE      \"Compilé le %.2d:%.2d:%.2d %.2d/%.2d/%.4d\"
END
")
function(fixture_strings name entry0 entry1 entry2)
  quindle_fixture(modules ${name} SCRIPT fixtures/dialog_full.rc EDIT "${full_strings}"
    "STRINGTABLE\nBEGIN\n    0 \"${entry0}\"\n    1 \"${entry1}\"\n    2 \"${entry2}\"\nEND\n")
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
