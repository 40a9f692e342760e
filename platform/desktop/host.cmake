# The desktop host (platform services on this machine) and the bundled
# privacy policy it shows, copied into the packaged resource tree.
add_library(neko_host_desktop STATIC ${CMAKE_CURRENT_LIST_DIR}/DesktopHost.cpp)
target_include_directories(neko_host_desktop PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(neko_host_desktop PUBLIC neko_game PkgConfig::SDL2CORE picojson neko_deployment)

file(GLOB NEKO_PRIVACY_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/privacy/*.txt)
set(_privacy_out)
foreach(page ${NEKO_PRIVACY_PAGES})
  get_filename_component(_name ${page} NAME)
  add_custom_command(OUTPUT ${NEKO_RESOURCES_DIR}/privacy/${_name}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${NEKO_RESOURCES_DIR}/privacy
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page} ${NEKO_RESOURCES_DIR}/privacy/${_name}
                     DEPENDS ${page}
                     COMMENT "Packaging privacy/${_name}")
  list(APPEND _privacy_out ${NEKO_RESOURCES_DIR}/privacy/${_name})
endforeach()
add_custom_target(privacy_pages ALL DEPENDS ${_privacy_out})
add_dependencies(neko_host_desktop privacy_pages)
