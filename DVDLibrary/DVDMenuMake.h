// Multiplexes the button subpictures of one menu page into its encoded stream: writes the
// spumux description and the three masks into the work folder and runs spumux, which reads
// the stream on its standard input and writes the result on its standard output.
#pragma once

#include "DVDLibrary/DVDMaker.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class DVDLibrary;

class __attribute__((visibility("default"))) DVDMenuMake : public DVDMaker {
    PF_OBJECT_NO_KEYS(DVDMenuMake, DVDMaker)

public:
    DVDMenuMake();
    ~DVDMenuMake() override;

    // Prepares the work for a page of the disc: the output stream, the encoded input stream
    // and the work folder. Nothing runs yet.
    void makeMenu(const pf::ObjectRef& menu, const std::shared_ptr<DVDLibrary>& dvd, const QString& path,
                  const QString& video, const QString& work);
    // The work itself. On failure or cancel the output stream is removed.
    bool makeMenuHelper(const pf::ObjectRef& menu, const std::shared_ptr<DVDLibrary>& dvd, const QString& path,
                        const QString& video, const QString& work);

    // Bytes written over the bytes of the input (at least 1000).
    double progress() const override;

    QString input() const;
    QString output() const;

    // The spumux description of a page: one button per element with a jump, named
    // "b<page><item>", its rectangle in coded-frame pixels from the top left.
    QString xmlConfigForMenu(const pf::ObjectRef& menu, const std::shared_ptr<DVDLibrary>& dvd) const;
    // The same with the three masks (highlight, select, image) under other file names.
    QString xmlConfigForMenu(const pf::ObjectRef& menu, const std::shared_ptr<DVDLibrary>& dvd, const QStringList& masks) const;
    QSizeF getDVDVideoFormatSize(const std::shared_ptr<DVDLibrary>& dvd) const;
    // A menu-canvas rectangle on the coded frame: scaled, made integral, clipped to the frame
    // and each figure made even. Both keep the origin at the lower left.
    static QRectF scaleRect(const QRectF& rect, const QSizeF& menuSize, const QSizeF& fitSize);
    // The largest strip of a rectangle that lies outside another (y grows upward); the zero
    // rectangle when there is none.
    static QRectF removeRect(const QRectF& rect, const QRectF& fromRect);

private:
    mutable std::mutex m_lock;
    QString m_input;
    QString m_output;
};
