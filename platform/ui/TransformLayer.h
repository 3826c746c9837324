#pragma once

#include <memory>

#include "platform/ui/Layer.h"

namespace pf {

/// A layer that keeps its sublayers in its parent's 3-D space instead of
/// flattening them into its own plane: hinges of folding layer trees. It has
/// no look of its own (background, contents and border are not drawn).
class TransformLayer : public Layer {
public:
    static std::shared_ptr<TransformLayer> layer() { return std::make_shared<TransformLayer>(); }
};

}  // namespace pf
