# The paging interface that the paged-data state holder reads and the repositories' paged use cases
# implement: header-only, without the widgets the state holders bring.
add_library(movra_bloc_paging INTERFACE ${CMAKE_CURRENT_LIST_DIR}/paginated_data_use_case.h)
movra_headers(movra_bloc_paging)
target_link_libraries(movra_bloc_paging INTERFACE tulm_api_core Qt6::Core QCoro6::Core)

# The state-holder base (failure and loading flag, guarded emit, failure listener with the
# error-box seam) and the paged-data state holder.
add_library(movra_bloc_base STATIC
  ${CMAKE_CURRENT_LIST_DIR}/safe_emit.h
  ${CMAKE_CURRENT_LIST_DIR}/kivo_cubit_base.h
  ${CMAKE_CURRENT_LIST_DIR}/error_message_box_presenter.h
  ${CMAKE_CURRENT_LIST_DIR}/bloc_failure_listener.h
  ${CMAKE_CURRENT_LIST_DIR}/safe_post_frame_callback.h
  ${CMAKE_CURRENT_LIST_DIR}/async_delay.h
  ${CMAKE_CURRENT_LIST_DIR}/async_delay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paginated_data_bloc.h)
set_target_properties(movra_bloc_base PROPERTIES AUTOMOC OFF)
movra_headers(movra_bloc_base)
target_link_libraries(movra_bloc_base PUBLIC movra_bloc movra_bloc_paging tulm_api_core movra_common Qt6::Core Qt6::Widgets QCoro6::Core)
movra_warnings(movra_bloc_base)
