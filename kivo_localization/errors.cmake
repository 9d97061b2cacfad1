# The texts of the error box: failure -> title and description in the current language.
add_library(kivo_error_texts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/src/error_texts/error_box_texts.h
  ${CMAKE_CURRENT_LIST_DIR}/src/error_texts/error_box_texts.cpp
)
movra_headers(kivo_error_texts)
target_link_libraries(kivo_error_texts PUBLIC kivo_localization tulm_api_core Qt6::Core)
movra_warnings(kivo_error_texts)
