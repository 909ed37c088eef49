# The sanitizers, each for the whole build.

# AddressSanitizer + UndefinedBehaviorSanitizer.
if(TARNEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()

# ThreadSanitizer (clang), for the tests of the parts that run threads: the
# library (its checkpointer and waiters) and the data queue DDE server (its
# advise links). Only those tests are configured (tests/CMakeLists.txt).
if(TARNEL_TSAN)
  if(TARNEL_SANITIZE)
    message(FATAL_ERROR "TARNEL_TSAN and TARNEL_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=thread)
endif()
