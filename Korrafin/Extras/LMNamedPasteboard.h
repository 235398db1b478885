// A small named pasteboard that every process of the user can read and write: a value per
// type, kept in one property-list file per name in the user's private runtime folder. Helper
// programs report their progress through it.
//
// The folder is <runtime folder>/plenwick-pasteboards, or the folder named by the environment
// variable PLENWICK_PASTEBOARD_FOLDER (so that a test and the helpers it starts share a board
// that no other test sees). Writes replace the file atomically, so a reader sees a whole board.
#pragma once

#include <QString>

#include <memory>

class LMNamedPasteboard {
public:
    static constexpr char kFolderVariable[] = "PLENWICK_PASTEBOARD_FOLDER";

    static std::shared_ptr<LMNamedPasteboard> pasteboardWithName(const QString& name);

    QString name() const { return m_name; }
    // Empties the board.
    void clearContents();
    // Adds or replaces the string of one type; false when the board cannot be written.
    bool setString(const QString& string, const QString& type);
    // The string of a type, empty when there is none.
    QString stringForType(const QString& type) const;

    // Where the boards are kept, made private to the user when missing.
    static QString folder();
    QString filePath() const;

private:
    explicit LMNamedPasteboard(const QString& name);
    QString m_name;
};
