/*
 * Anchors the delegate's vtable here through an out-of-line virtual destructor.
 */
#include "Korrafin/Movie/LMMoviePlayerDelegate.h"

LMMoviePlayerDelegate::~LMMoviePlayerDelegate() = default;
