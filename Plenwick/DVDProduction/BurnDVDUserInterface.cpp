/*
 * Defines the two interfaces' virtual destructors out of line, nothing more.
 */
#include "DVDProduction/BurnDVDUserInterface.h"

namespace production {

BurnDVDSheet::~BurnDVDSheet() = default;
BurnDVDUserInterface::~BurnDVDUserInterface() = default;

} // namespace production
