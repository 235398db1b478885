/*
 * Holds the out-of-line destructor that gives the element interface one home.
 */
#include "DVDLibrary/DVDMenuElement.h"

DVDMenuElement::~DVDMenuElement() = default;
