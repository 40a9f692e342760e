#include "EditorLayer.h"

EditorLayer* EditorLayer::create(Catalog* catalog) {
  return engine::autoreleased(new EditorLayer(), [&](EditorLayer& l) { l.setCatalog(catalog); return l.init(); });
}

EditorLayer::~EditorLayer() = default;

bool EditorLayer::init() {
  if (!ScreenLayer::init()) return false;
  setVisible(false);
  return true;
}

void EditorLayer::edit(const std::string&) {}
