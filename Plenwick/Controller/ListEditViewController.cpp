#include "Controller/ListEditViewController.h"

ListEditViewController::~ListEditViewController() = default;
