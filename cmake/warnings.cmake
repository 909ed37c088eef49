# Warning flags for every target of the project.
add_compile_options(-Wall -Wextra -Wshadow=local -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wno-shadow-field-in-constructor)
endif()
if(TARNEL_WERROR)
  add_compile_options(-Werror)
endif()
