// What a player tells the object that draws its frames.
#pragma once

class LMMoviePlayer;

class __attribute__((visibility("default"))) LMMoviePlayerDelegate {
public:
    virtual ~LMMoviePlayerDelegate();
    // On the main thread, after a new frame has arrived; ask the player for currentMovieImage().
    virtual void imageDidFlushInPlayer(LMMoviePlayer* player) = 0;
};
