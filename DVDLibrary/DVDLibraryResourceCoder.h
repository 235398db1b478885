// Base of the template resources (buttons, frames, backgrounds): a name and key-list archiving.
#pragma once

#include "DVDLibrary/DLCodingObject.h"

#include <QString>

class __attribute__((visibility("default"))) DVDLibraryResourceCoder : public DLCodingObject {
    PF_OBJECT(DVDLibraryResourceCoder, DLCodingObject)

public:
    DVDLibraryResourceCoder();
    ~DVDLibraryResourceCoder() override;

    // Virtual: the application's own button pictures answer a name made from their kind.
    virtual QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // What findResource matches the end of; the subclasses say which of their paths.
    virtual QString path() const { return {}; }

private:
    QString m_name;
};
