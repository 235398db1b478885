#include "Controller/PlayModeWindowController.h"

PlayModeWindowController::~PlayModeWindowController() = default;
