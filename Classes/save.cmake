# neko_save: the JSON store and its scrambled save file, the save model and
# the stage and shop list readers. No scene graph, so it is tested on its own.
add_library(neko_save STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/Extension/ExSaveData.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SaveData.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StageListData.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ProductData.cpp)
target_include_directories(neko_save PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(neko_save PUBLIC engine_core picojson neko_deployment)
