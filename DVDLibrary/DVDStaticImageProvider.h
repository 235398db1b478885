// Optional operation: a still picture that stands for an element's live content.
#pragma once

#include <QImage>

class __attribute__((visibility("default"))) DVDStaticImageProvider {
public:
    virtual ~DVDStaticImageProvider();
    // Null when there is none.
    virtual QImage validStaticImage() const = 0;
};
