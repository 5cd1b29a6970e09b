# The Windows back end, cross-built with cmake/mingw-w64-x86_64.cmake: one
# program file that needs only Windows' own DLLs, and tests that Wine runs.
set(WIN32_DRIVER_DIR ${CMAKE_CURRENT_LIST_DIR})
# <windows.h> lean, wide and without min/max macros, for Windows 10 and later.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
# The C and C++ run-times are linked in; Release programs are stripped.
add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

# The text engine (GDI) and the system's calls, linked into the platform library.
set(DRIVER_SYSTEM_SOURCES ${WIN32_DRIVER_DIR}/text.cpp ${WIN32_DRIVER_DIR}/system.cpp)
set(DRIVER_SYSTEM_LIBRARIES gdi32)

# The program: wWinMain, a GUI program, with its icon, cursor, version record and manifest.
function(driver_program)
  add_library(driver_display STATIC ${WIN32_DRIVER_DIR}/win32_backend.cpp)
  target_link_libraries(driver_display PUBLIC platform PRIVATE user32 gdi32 shell32 ole32)
  add_executable(mirandelle WIN32 ${WIN32_DRIVER_DIR}/main.cpp resources/mirandelle.rc)
  # windres reads these files, which CMake does not see in the script.
  set_source_files_properties(resources/mirandelle.rc PROPERTIES OBJECT_DEPENDS
    "${CMAKE_SOURCE_DIR}/resources/mirandelle.ico;${CMAKE_SOURCE_DIR}/resources/hand.cur;${CMAKE_SOURCE_DIR}/resources/mirandelle.manifest")
  target_link_options(mirandelle PRIVATE -municode)
  target_link_libraries(mirandelle PRIVATE app driver_display)
endfunction()

# GoogleTest from Debian's sources, built with the cross compiler; the test
# programs run under Wine in a prefix of the build's own (tools/wine-run.sh).
macro(driver_test_tools)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
  # Listing the tests runs Wine: at test time, not at every build.
  set(TEST_DISCOVERY PRE_TEST)
endmacro()

function(driver_tests)
  # The program file: a GUI program, Windows' own DLLs only, its resources.
  add_test(NAME program_file COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/win32/check_program.py
    $<TARGET_FILE:mirandelle>)
  set_tests_properties(program_file PROPERTIES LABELS unit)
  # The Win32 back end on a display of its own: Windows' DPI messages, the
  # mouse, cursor and icon at a scale. It restarts the prefix's Wine server,
  # so it runs alone.
  add_executable(mirandelle_win32_tests ${CMAKE_SOURCE_DIR}/tests/win32/desktop/test_backend.cpp
    ${CMAKE_SOURCE_DIR}/resources/mirandelle.rc)
  target_link_libraries(mirandelle_win32_tests PRIVATE app driver_display GTest::gtest GTest::gtest_main)
  add_test(NAME win32_backend COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/win32/on_display.py
    $<TARGET_FILE:mirandelle_win32_tests>)
  set_tests_properties(win32_backend PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE)
endfunction()
