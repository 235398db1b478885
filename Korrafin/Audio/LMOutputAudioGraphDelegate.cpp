/*
 * Defines the delegate's virtual destructor out of line, beside no other code.
 */
#include "Korrafin/Audio/LMOutputAudioGraphDelegate.h"

LMOutputAudioGraphDelegate::~LMOutputAudioGraphDelegate() = default;
