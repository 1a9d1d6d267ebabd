# The hot key: its window, its registration and the toggle.
quindle_test(test_hotkey OWN_DESKTOP SOURCES test_hotkey.cpp)
add_dependencies(test_hotkey hotkey_holder)

# Another process that holds a hot key until told to let go.
quindle_program(hotkey_holder WMAIN hotkey_holder.cpp)
target_link_libraries(hotkey_holder PRIVATE user32)

# A real key press under Xvfb (skipped when Xvfb or xdotool is missing).
quindle_program(hotkey_press_probe WMAIN hotkey_press_probe.cpp)
target_link_libraries(hotkey_press_probe PRIVATE player_host)
add_dependencies(hotkey_press_probe gen_quindle)
add_test(NAME HotKeyX11.RealKeyPressSwitchesOff
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/hotkey_x11.sh $<TARGET_FILE:hotkey_press_probe>
          ${CMAKE_CURRENT_BINARY_DIR}/hotkey_x11)
set_tests_properties(HotKeyX11.RealKeyPressSwitchesOff PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
