// What a list of compositions answers for its pickers: its names in the preferred order.
#pragma once

#include <QStringList>

class QuartzRenderManagerSortDelegate {
public:
    virtual ~QuartzRenderManagerSortDelegate();
    virtual QStringList allCompositionNamesResort() const = 0;
};
