# Dialogs: results arrive through coroutines, the error box reads the failure's texts, and the
# error box implements the state holders' presenter seam.
target_link_libraries(movra_design PUBLIC QCoro6::Core tulm_api_core movra_bloc_base PRIVATE kivo_error_texts)
