#include "Controller/BackgroundPictureWindowController.h"

BackgroundPictureWindowController::~BackgroundPictureWindowController() = default;
