#include "Controller/VideoEditWindowController.h"

VideoEditWindowController::~VideoEditWindowController() = default;
