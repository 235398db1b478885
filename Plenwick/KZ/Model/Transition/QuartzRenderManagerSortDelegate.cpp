/*
 * Gives the interface's virtual destructor its single definition outside the header.
 */
#include "KZ/Model/Transition/QuartzRenderManagerSortDelegate.h"

QuartzRenderManagerSortDelegate::~QuartzRenderManagerSortDelegate() = default;
