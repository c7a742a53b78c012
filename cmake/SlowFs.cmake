# SPDX-License-Identifier: MIT
# pellex_slowfs: a share that waits on every metadata call (FUSE 3, Debian's
# libfuse3-dev), for the tests and benchmarks of the walk through a slow share.
# Included by both; defined once. Without libfuse3 it is not built.
if(NOT TARGET pellex_slowfs)
  find_package(PkgConfig)
  if(PkgConfig_FOUND)
    pkg_check_modules(FUSE3 IMPORTED_TARGET fuse3)
  endif()
  if(FUSE3_FOUND)
    enable_language(C)
    add_executable(pellex_slowfs ${PROJECT_SOURCE_DIR}/bench/slowfs.c)
    target_link_libraries(pellex_slowfs PRIVATE PkgConfig::FUSE3)
  endif()
endif()
