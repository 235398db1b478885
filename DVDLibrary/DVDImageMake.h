// Images an authored ".dvdmedia" folder into a DVD-Video ISO ("dvd.iso" in the work folder)
// with mkisofs (genisoimage on Debian).
//
// The volume name is kept twice: as typed in the UDF volume (what DVD players and desktops
// show), and in the ISO 9660 volume descriptor in the characters that standard allows there
// (upper-case letters, digits and "_"), which tools that read only ISO 9660 show.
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

    // The ISO 9660 volume identifier of a volume name: letters without their accents in upper
    // case, digits, and one "_" for every run of anything else, at most 32 characters
    // ("Family Summer" -> "FAMILY_SUMMER"); "DVD_VIDEO" when nothing of the name is left.
    static QString isoVolumeIdentifier(const QString& name);
    // The name as typed, cut (between characters) to the 32 bytes mkisofs takes for a volume.
    static QString udfVolumeName(const QString& name);
    // Writes the identifier into the image's ISO 9660 primary volume descriptor. False when the
    // file holds no such descriptor or cannot be written.
    static bool writeIsoVolumeIdentifier(const QString& image, const QString& identifier);
    // The file starts like an ISO 9660 image (its primary volume descriptor is in place).
    static bool isIsoImage(const QString& image);

    // This maker's runner: like DVDLibrary::task, but the tool inherits our environment.
    std::unique_ptr<QProcess> task(const QString& tool, const QString& current, const QStringList& arguments) const;

private:
    mutable std::mutex m_pathMutex;
    QString m_inputPath;
    QString m_output;
    std::atomic<int64_t> m_totalSize{0};
};
