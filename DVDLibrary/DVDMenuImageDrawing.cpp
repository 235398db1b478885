/*
 * Gives the optional drawing interface its single out-of-line destructor definition.
 */
#include "DVDLibrary/DVDMenuImageDrawing.h"

DVDMenuImageDrawing::~DVDMenuImageDrawing() = default;
