// The slideshow style renderers and the index renderers that answer which photos a style
// shows at a time.
#include "Composition/Program.h"

namespace pf::composition {

void addSlideshowRenderers(std::vector<RendererKind>&) { }

} // namespace pf::composition
