# ccache, when installed, serves every compile. Paths under the source folder are hashed relative to it and
# the build folder is left out of the hash, so a fresh clone in another folder reuses the objects already
# built on this machine; debug information names source files relative to the clone for the same reason.
find_program(NIMBRAL_CCACHE ccache)
if(NIMBRAL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" "${NIMBRAL_CCACHE}")
  add_compile_options("-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.")
endif()
