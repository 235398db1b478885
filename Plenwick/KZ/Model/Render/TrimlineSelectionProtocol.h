// What a trim control reads and moves: the two ends of the shown stretch as fractions of the
// whole video.
#pragma once

class TrimlineSelectionProtocol {
public:
    virtual ~TrimlineSelectionProtocol() = default;

    virtual float trimRatioMin() const = 0;
    virtual float trimRatioMax() const = 0;
    // A ratio outside [0, 1] is the caller's error: logged and refused.
    virtual void updateTrimRatioMin(float ratio) = 0;
    virtual void updateTrimRatioMax(float ratio) = 0;
};
