#include "Controller/BackgroundMusicWindowController.h"

BackgroundMusicWindowController::~BackgroundMusicWindowController() = default;
