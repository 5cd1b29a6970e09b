# The version's one source (VERSION) for every file that shows it, and what
# makes two builds of one commit the same bytes, whatever folder they run in.

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/VERSION ${CMAKE_SOURCE_DIR}/packaging/changelog)
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "VERSION holds \"${PROJECT_VERSION}\", not MAJOR.MINOR.PATCH")
endif()
# The Windows version record holds each number in 16 bits.
foreach(part ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH})
  if(part GREATER 65535)
    message(FATAL_ERROR "VERSION ${PROJECT_VERSION}: each number must be at most 65535")
  endif()
endforeach()

# The release's date is the newest change log entry's: the AppStream release
# and the manual page show it. tools/check_version.py fails when that entry is
# not for this version.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog MIRANDELLE_CHANGELOG_TOP LIMIT_COUNT 1)
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog MIRANDELLE_CHANGELOG_DATE REGEX "^ -- " LIMIT_COUNT 1)
if(NOT MIRANDELLE_CHANGELOG_TOP MATCHES "^mirandelle \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog has no entry on top for ${PROJECT_VERSION}")
endif()
if(NOT MIRANDELLE_CHANGELOG_DATE MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: no date in its newest entry's trailer line")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(months_fr janvier février mars avril mai juin juillet août septembre octobre novembre décembre)
list(FIND months ${CMAKE_MATCH_2} month)
if(month LESS 0)
  message(FATAL_ERROR "packaging/changelog: no such month: ${CMAKE_MATCH_2}")
endif()
list(GET months_fr ${month} month_fr)
math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH "0${month}" length)
math(EXPR first "${length} - 2")
string(SUBSTRING "0${month}" ${first} 2 month)
string(LENGTH "0${day}" length)
math(EXPR first "${length} - 2")
string(SUBSTRING "0${day}" ${first} 2 day)
set(MIRANDELLE_RELEASE_DATE ${year}-${month}-${day})
set(MIRANDELLE_RELEASE_MONTH "${month_fr} ${year}")
unset(months)
unset(month)
unset(month_fr)
unset(day)
unset(year)
unset(length)
unset(first)
unset(months_fr)

set(MIRANDELLE_GENERATED ${CMAKE_BINARY_DIR}/generated)
if(WIN32)
  # The manifest names the program's processor: Windows refuses to start a
  # program whose manifest names another.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(MIRANDELLE_MANIFEST_ARCH amd64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
    set(MIRANDELLE_MANIFEST_ARCH x86)
  else()
    message(FATAL_ERROR "no manifest processor name for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/resources/mirandelle.manifest.in ${MIRANDELLE_GENERATED}/mirandelle.manifest @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/resources/mirandelle_version.h.in ${MIRANDELLE_GENERATED}/mirandelle_version.h @ONLY)
  # windres looks for the manifest named in the script on its include path too.
  set_property(SOURCE resources/mirandelle.rc APPEND PROPERTY INCLUDE_DIRECTORIES ${MIRANDELLE_GENERATED})
else()
  configure_file(${CMAKE_SOURCE_DIR}/packaging/mirandelle.6.in ${MIRANDELLE_GENERATED}/mirandelle.6 @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/com.example.mirandelle.metainfo.xml.in
                 ${MIRANDELLE_GENERATED}/com.example.mirandelle.metainfo.xml @ONLY)
endif()

# File names in the program (assertions) and in its debug information are
# written relative to the source, so that the build's folder leaves no trace.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>")
# Installed folders are rwxr-xr-x whatever the umask of whoever installs or
# packages: a umask of 0002 made them group-writable in the Debian package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(MIRANDELLE_TESTS)
  # Everything this build made from VERSION shows it, and the change log has its entry.
  add_test(NAME version COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/check_version.py --build ${CMAKE_BINARY_DIR})
  set_tests_properties(version PROPERTIES LABELS unit)
endif()
