#include "Controller/ClipEditWindowController.h"

ClipEditWindowController::~ClipEditWindowController() = default;
