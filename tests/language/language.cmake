# The language module: looked up, used and freed; the shipped translations.
quindle_test(test_language SOURCES test_language.cpp)
add_dependencies(test_language fixtures)

quindle_test(test_translations SOURCES test_translations.cpp)
target_link_libraries(test_translations PRIVATE dialog_template)
add_dependencies(test_translations fixtures)
