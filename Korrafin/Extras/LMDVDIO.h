// A diagnostic dump of a DVD-Video disc, image or VIDEO_TS folder through libdvdread: volume,
// region, titles, title sets with their program chains, cells, cell addresses and VOB sizes,
// one line each in the log (category "korrafin.extras"). It blocks while it reads the disc.
#pragma once

#include "Core/Object.h"

#include <QString>

class LMDVDIO : public pf::Object {
    PF_OBJECT_NO_KEYS(LMDVDIO, pf::Object)

public:
    // The environment variable naming the sample disc of the development environment.
    static constexpr const char* kSamplePathVariable = "KORRAFIN_DVD_SAMPLE";

    LMDVDIO();
    ~LMDVDIO() override;

    // Logs the structure; a disc or information file that does not open is logged and ends
    // the dump. Answers whether the whole structure was read.
    bool test(const QString& path);
    // test() on the sample disc; false (logged) when none is set.
    bool test();
};
