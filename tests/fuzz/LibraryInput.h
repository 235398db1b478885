// How an input of the library target is laid out, shared with the seed writer: the first byte
// says which file the rest is, the second (for a composition library) which entry of the
// library it replaces; entries are taken in name order.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace libraryinput {

enum Kind : uint8_t {
    // A property list in memory, and the composition it would make.
    PropertyList,
    // A slideshow style's list, composition and index composition.
    StyleList,
    StyleComposition,
    StyleIndexes,
    // A transition's list and composition.
    TransitionList,
    TransitionComposition,
    // A menu template.
    MenuTemplate,
    KindCount
};

inline const QString kSlideshowLibrary = QStringLiteral("Slideshows.plugin");
inline const QString kTransitionLibrary = QStringLiteral("TransQuartzs.bundle");
inline const QString kMenuTemplates = QStringLiteral("menu_template.plugin");

inline QStringList entries(const QString& library)
{
    return QDir(library).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace libraryinput
