# The message catalogue: scripts/gen_l10n.py turns the data files in catalogue/ into C++ tables at build
# time and fails the build when a table is incomplete. Include this file after the `l10n` target exists.

# Every language of the catalogue. English is the reference table every other one is checked against.
set(NIMBRAL_L10N_LANGUAGES en fr es de tr it nl pt ar)
# Languages whose table has not landed yet: they are neither generated nor loadable, and nothing fills
# them from English. Once this list is empty, every language above needs a complete table.
set(NIMBRAL_L10N_PENDING_LANGUAGES)

find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)

set(nimbral_l10n_catalogue_dir "${CMAKE_CURRENT_LIST_DIR}/catalogue")
set(nimbral_l10n_generator "${CMAKE_CURRENT_LIST_DIR}/../../scripts/gen_l10n.py")
set(nimbral_l10n_include_dir "${CMAKE_BINARY_DIR}/generated")
set(nimbral_l10n_output_dir "${nimbral_l10n_include_dir}/l10n")

set(nimbral_l10n_outputs "${nimbral_l10n_output_dir}/app_localizations.h"
                         "${nimbral_l10n_output_dir}/catalogue_tables.cpp")
foreach(code IN LISTS NIMBRAL_L10N_LANGUAGES)
  if(NOT code IN_LIST NIMBRAL_L10N_PENDING_LANGUAGES)
    list(APPEND nimbral_l10n_outputs "${nimbral_l10n_output_dir}/app_localizations_${code}.h"
         "${nimbral_l10n_output_dir}/app_localizations_${code}.cpp")
  endif()
endforeach()

file(GLOB nimbral_l10n_data CONFIGURE_DEPENDS "${nimbral_l10n_catalogue_dir}/*.json")

add_custom_command(
  OUTPUT ${nimbral_l10n_outputs}
  COMMAND Python3::Interpreter "${nimbral_l10n_generator}" --catalogue "${nimbral_l10n_catalogue_dir}"
          --output "${nimbral_l10n_output_dir}" --languages ${NIMBRAL_L10N_LANGUAGES}
          --pending ${NIMBRAL_L10N_PENDING_LANGUAGES}
  DEPENDS "${nimbral_l10n_generator}" ${nimbral_l10n_data}
  COMMENT "Generating the message catalogue"
  VERBATIM)

target_sources(l10n PRIVATE ${nimbral_l10n_outputs})
target_include_directories(l10n PUBLIC "${nimbral_l10n_include_dir}")

# The generator's own checks (missing, extra and malformed entries) run with the other tests.
if(NIMBRAL_BUILD_TESTS)
  add_test(NAME l10n_generator_checks
           COMMAND Python3::Interpreter -m unittest discover -s "${CMAKE_SOURCE_DIR}/tests/l10n" -p "*_test.py"
           WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
  set_tests_properties(l10n_generator_checks PROPERTIES ENVIRONMENT
                       "NIMBRAL_L10N_GENERATOR=${nimbral_l10n_generator}")
endif()
