# The version every program and tool reports with --version: the project's
# version, in a generated header (tarnel_version.h) that any target includes.
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarnel_version.h.in
               ${PROJECT_BINARY_DIR}/generated/tarnel_version.h @ONLY)
include_directories(${PROJECT_BINARY_DIR}/generated)
