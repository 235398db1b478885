#include "Korrafin/Movie/LMFFMovieInterface.h"

LMFFMovieInterface::~LMFFMovieInterface() = default;
