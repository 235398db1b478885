#include "Controller/ButtonEditWindowController.h"

ButtonEditWindowController::~ButtonEditWindowController() = default;
