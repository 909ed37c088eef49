# The version every program and tool reports with --version: the project's
# version, in a generated header (tarnel_version.h). A target that includes
# it links tarnel_version, which names the folder of the header.
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarnel_version.h.in
               ${PROJECT_BINARY_DIR}/generated/tarnel_version.h @ONLY)
add_library(tarnel_version INTERFACE)
target_include_directories(tarnel_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
