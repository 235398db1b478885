#include "Controller/TitleTextEditWindowController.h"

TitleTextEditWindowController::~TitleTextEditWindowController() = default;
