# ccache, when installed, serves every compile (cmake/ccache_launcher.sh). Debug information names source files
# relative to the clone, so an object reused from another clone's build reads the same.
find_program(NIMBRAL_CCACHE ccache)
if(NIMBRAL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_SOURCE_DIR}/cmake/ccache_launcher.sh")
  add_compile_options("-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.")
endif()
