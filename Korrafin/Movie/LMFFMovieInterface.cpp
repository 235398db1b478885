/*
 * Defines the interface's destructor and its default settings object, the effector.
 */
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "Korrafin/Movie/LMFFMovieEffector.h"

LMFFMovieInterface::~LMFFMovieInterface() = default;

std::shared_ptr<pf::Object> LMFFMovieInterface::effectorObject()
{
    return effector();
}
