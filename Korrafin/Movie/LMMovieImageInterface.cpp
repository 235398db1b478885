#include "Korrafin/Movie/LMMovieImageInterface.h"

LMMovieImageInterface::~LMMovieImageInterface() = default;
LMMovieImageBitmapDrawing::~LMMovieImageBitmapDrawing() = default;
