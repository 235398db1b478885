// What a composition background needs of the photo resource it shows: its source and preview
// picture, each wanted only for the moment of a call, and the resource's own equality. The
// photo resource item adopts it; the background record holds the item as an archived object.
#pragma once

#include <QImage>

class KZBackPicture {
public:
    virtual ~KZBackPicture() = default;

    // Whether the source (the preview) picture is wanted; YES loads it, NO releases it.
    virtual void setBLoadSource(bool load) = 0;
    virtual void setBLoadPreview(bool load) = 0;
    // The loaded picture, null while none is loaded. A picture handed out stays valid after the
    // resource releases its own reference.
    virtual QImage sourcePicture() const = 0;
    virtual QImage previewPicture() const = 0;

    // The resource's equality (the same kind of resource with the same hash ID).
    virtual bool isSameResource(const KZBackPicture& other) const = 0;
};
