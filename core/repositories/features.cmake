# Every feature folder (domain/ and data/ inside) that has a CMakeLists.txt.
file(GLOB _movra_feature_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
foreach(_dir IN LISTS _movra_feature_dirs)
  get_filename_component(_name ${_dir} NAME)
  if(IS_DIRECTORY ${_dir} AND EXISTS ${_dir}/CMakeLists.txt AND NOT _name STREQUAL "cache" AND NOT _name STREQUAL "change_stream")
    add_subdirectory(${_name})
  endif()
endforeach()
