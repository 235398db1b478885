// A file the project refers to and keeps a copy of inside the project folder. Saving copies it
// in; loading points it at that copy.
#pragma once

#include <QString>

class ProjectSource {
public:
    virtual ~ProjectSource();

    // Copies what the source needs into the project folder. Answers false, with a short reason
    // naming the file, when something the project needs could not be kept.
    virtual bool saveSourceAtPath(const QString& folder, QString* problem = nullptr) const = 0;
    // Points the source at its copy inside the folder.
    virtual void loadSourceAtPath(const QString& folder) = 0;
};
