# Form controls: validators need the catalogue texts and date formats, the weight field the
# shared input filter, and the password check the zxcvbn strength estimator.
find_library(ZXCVBN_LIBRARY NAMES zxcvbn REQUIRED)
find_path(ZXCVBN_INCLUDE_DIR NAMES zxcvbn.h REQUIRED)
target_include_directories(movra_design PRIVATE ${ZXCVBN_INCLUDE_DIR})
target_link_libraries(movra_design PUBLIC kivo_localization movra_common PRIVATE ${ZXCVBN_LIBRARY})
