# Modules whose damage lies in what the platform reads after the reader's
# check (the set `damaged`, cmake/fixture.cmake): picture controls that load a
# picture of the module, dialogs at and past the bounds of what the platform is
# asked to build, and a string block that only the translators' checker reads;
# made from the shipped German translation and by the module builder
# (make_platform_reads_fixtures.cpp).
quindle_program(make_platform_reads_fixtures WMAIN make_platform_reads_fixtures.cpp named_fixtures.cpp)
target_link_libraries(make_platform_reads_fixtures PRIVATE module_mutator module_builder player_host)
if(TARGET translation_de)
  quindle_fixture(damaged
    picture_bitmap_empty_name picture_bitmap_ordinal picture_icon_empty_name picture_metafile_empty_name
    controls_32000 control_text_too_long dialog_texts_too_long largest_dialog string_block_2_cut
    MADE_BY make_platform_reads_fixtures FROM translation_de)
endif()
