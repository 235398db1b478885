// The slideshow editor window.
// Only what the controller registry needs is declared so far; the controller itself adds its
// operations as it is built.
#pragma once

class KZRenderEditWCtrl {
public:
    virtual ~KZRenderEditWCtrl();
};
