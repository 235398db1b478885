// Images an authored ".dvdmedia" folder into a DVD-Video ISO ("dvd.iso" in the work folder)
// with mkisofs (genisoimage on Debian).
#pragma once

#include "DVDLibrary/DVDMaker.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class __attribute__((visibility("default"))) DVDImageMake : public DVDMaker {
    PF_OBJECT_NO_KEYS(DVDImageMake, DVDMaker)

public:
    DVDImageMake();
    ~DVDImageMake() override;

    // The folder to image; empty means the work folder's "dvd.dvdmedia".
    QString inputPath() const;
    void setInputPath(const QString& path);

    // Prepares the work for a volume name and a work folder; nothing runs yet.
    void volume(const QString& name, const QString& work);
    // The work itself. On failure or cancel no "dvd.iso" is left.
    bool volumeHelper(const QString& name, const QString& work);

    // Bytes of the image so far over the bytes of VIDEO_TS; not clamped.
    double progress() const override;

    int64_t totalSize() const { return m_totalSize.load(); }
    // <work>/dvd.iso
    QString output() const;

    // This maker's runner: like DVDLibrary::task, but the tool inherits our environment.
    std::unique_ptr<QProcess> task(const QString& tool, const QString& current, const QStringList& arguments) const;

private:
    mutable std::mutex m_pathMutex;
    QString m_inputPath;
    QString m_output;
    std::atomic<int64_t> m_totalSize{0};
};
