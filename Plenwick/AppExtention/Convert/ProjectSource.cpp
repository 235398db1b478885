/*
 * Gives the abstract interface its virtual destructor, defined outside the header.
 */
#include "AppExtention/Convert/ProjectSource.h"

ProjectSource::~ProjectSource() = default;
