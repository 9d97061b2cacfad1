# Every feature folder (domain/ and data/ inside); cache/ and change_stream/ are added by the parent.
movra_add_every_subdirectory(EXCEPT cache change_stream)
