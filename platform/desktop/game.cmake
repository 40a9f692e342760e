# The desktop game binary: build/nekomichi.
add_executable(nekomichi ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(nekomichi PRIVATE neko_game)
if(TARGET neko_host_desktop)
  target_link_libraries(nekomichi PRIVATE neko_host_desktop)
endif()
if(TARGET resources)
  add_dependencies(nekomichi resources)
endif()
