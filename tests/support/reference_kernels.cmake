# The kernels' rules applied pixel by pixel: the references that the kernel tests compare
# with and that the kernel benchmarks time against, one library that both link. Included
# by tests/kernels and by bench, whichever comes first defining it.
if(NOT TARGET aviedit_reference_kernels)
  add_library(aviedit_reference_kernels STATIC ${CMAKE_CURRENT_LIST_DIR}/reference_kernels.cpp)
  target_include_directories(aviedit_reference_kernels PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(aviedit_reference_kernels
    PUBLIC aviedit_formats
    PRIVATE aviedit_kernels OpenMP::OpenMP_CXX)
  # The references round each product on its own, as the kernels do.
  target_compile_options(aviedit_reference_kernels PRIVATE -ffp-contract=off)
endif()
