quindle_test(test_template SOURCES test_template.cpp)
target_link_libraries(test_template PRIVATE dialog_template comctl32 gdi32)
target_include_directories(test_template PRIVATE ${PROJECT_SOURCE_DIR}/res)

quindle_test(test_pictures SOURCES test_pictures.cpp)
target_link_libraries(test_pictures PRIVATE gdi32)
target_include_directories(test_pictures PRIVATE ${PROJECT_SOURCE_DIR}/res)
