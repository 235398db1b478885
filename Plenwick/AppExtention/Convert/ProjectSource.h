// A file the project refers to and keeps a copy of inside the project folder. Saving copies it
// in; loading points it at that copy.
#pragma once

#include <QString>
#include <QStringList>

class ProjectSource {
public:
    virtual ~ProjectSource();

    // Copies what the source needs into the project folder. Answers false, with a short reason
    // naming the file, when something the project needs could not be kept.
    virtual bool saveSourceAtPath(const QString& folder, QString* problem = nullptr) const = 0;
    // Points the source at its copy inside the folder. A copy reached through a symbolic link
    // is never opened; it is reported, one line each.
    virtual void loadSourceAtPath(const QString& folder, QStringList* problems = nullptr) = 0;
};
