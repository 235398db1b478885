// The named pictures of the slideshow windows (cursors, card and trim-bar artwork). Each comes
// from the application's image folder when it is there, else from a small painted stand-in, so a
// window never draws a hole where its artwork belongs.
#pragma once

#include <QImage>
#include <QString>

namespace SlideshowWindowImages {

// "<resources>/Images/<name>" (".png" added when the name has no extension), or the stand-in;
// null only for a name this window set does not know and the folder does not hold.
QImage image(const QString& name);

} // namespace SlideshowWindowImages
