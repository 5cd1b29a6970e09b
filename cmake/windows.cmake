# The Windows build, cross-built with cmake/mingw-w64-x86_64.cmake: one program
# file that needs only Windows' own DLLs, and tests that Wine runs.
set(SYSTEM win32)
set(SYSTEM_LIBRARIES gdi32)
# <windows.h> lean, wide and without min/max macros, for Windows 10 and later.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
# The C and C++ run-times are linked in; Release programs are stripped.
add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

# The program: wWinMain, a GUI program, with its icon, cursor, version record and manifest.
function(windows_program)
  add_library(platform_win32 STATIC platform/win32/win32_backend.cpp)
  target_link_libraries(platform_win32 PUBLIC platform PRIVATE user32 gdi32 shell32 ole32)
  add_executable(mirandelle WIN32 app/winmain.cpp resources/mirandelle.rc)
  # windres reads these files, which CMake does not see in the script.
  set_source_files_properties(resources/mirandelle.rc PROPERTIES OBJECT_DEPENDS
    "${CMAKE_SOURCE_DIR}/resources/mirandelle.ico;${CMAKE_SOURCE_DIR}/resources/hand.cur;${MIRANDELLE_GENERATED}/mirandelle.manifest;${MIRANDELLE_GENERATED}/mirandelle_version.h")
  target_link_options(mirandelle PRIVATE -municode)
  target_link_libraries(mirandelle PRIVATE app platform_win32)
endfunction()

# GoogleTest from Debian's sources, built with the cross compiler; the test
# programs run under Wine in a prefix of the build's own (tools/wine-run.sh).
macro(windows_test_tools)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
  # Listing the tests runs Wine: at test time, not at every build.
  set(TEST_DISCOVERY PRE_TEST)
endmacro()
