// Authors the VIDEO_TS structure: writes the dvdauthor description of a disc to "author.xml"
// in the work folder and runs dvdauthor on the encoded "menu%ld.dvd" and "title%ld.dvd"
// streams there, into "dvd.dvdmedia".
#pragma once

#include "DVDLibrary/DVDMaker.h"

#include <QString>

#include <cstdint>
#include <memory>

class DVDLibrary;

class __attribute__((visibility("default"))) DVDFSMake : public DVDMaker {
    PF_OBJECT_NO_KEYS(DVDFSMake, DVDMaker)

public:
    DVDFSMake();
    ~DVDFSMake() override;

    // Prepares the work for a disc and a work folder; nothing runs yet.
    void dvd(const std::shared_ptr<DVDLibrary>& dvd, const QString& work);
    // The work itself. On failure or cancel no "dvd.dvdmedia" is left.
    bool dvdHelper(const std::shared_ptr<DVDLibrary>& dvd, const QString& work);

    // Bytes of VIDEO_TS so far over the bytes of the input streams; not clamped.
    double progress() const override;

    int64_t totalSize() const { return m_totalSize.load(); }
    // <work>/dvd.dvdmedia/VIDEO_TS
    QString output() const;

private:
    std::atomic<int64_t> m_totalSize{0};
    mutable std::mutex m_outputMutex;
    QString m_output;
};
