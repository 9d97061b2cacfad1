# Display elements: avatars load pictures over the network, and the loading animation is a
# vector animation played with rlottie.
find_package(rlottie CONFIG REQUIRED)
target_link_libraries(movra_design PUBLIC Qt6::Network PRIVATE rlottie::rlottie)
