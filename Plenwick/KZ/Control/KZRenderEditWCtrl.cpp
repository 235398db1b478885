#include "KZ/Control/KZRenderEditWCtrl.h"

KZRenderEditWCtrl::~KZRenderEditWCtrl() = default;
