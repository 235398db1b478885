/*
 * Emits the interface's vtable and type information here, through its destructor.
 */
#include "DVDLibrary/DVDMenuPage.h"

DVDMenuPage::~DVDMenuPage() = default;
