#pragma once
// The nine alignments of text in a label and of cells in a layout group: the text renderer's
// enum, registered by the UI (as "engine.ui.TextAnchor") so templates name it.

#include "engine/core/reflection.h"
#include "engine/render/text.h"

namespace engine::render {
const TypeInfo& Reflect(TypeTag<TextAnchor>);
}

namespace engine::ui {
using render::TextAnchor;
}
