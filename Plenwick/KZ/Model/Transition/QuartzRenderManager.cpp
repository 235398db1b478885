/*
 * Scans a bundle folder in the constructor and answers later questions from two members: a map
 * from name to attributes and a list of names in scan order. The scan sorts the relative paths,
 * then each path yields a name and an attempt to load its composition. Both members are filled in
 * the same step, so every listed name has a map entry, though files sharing a name share one
 * entry. Files that fail to load stay listed with a null composition.
 */
#include "KZ/Model/Transition/QuartzRenderManager.h"

#include "Core/Application.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

Q_LOGGING_CATEGORY(lcQuartzList, "plenwick.slideshow.compositions")

namespace {

const QString kCompositionExtension = QStringLiteral("qtz");

const QStringList& preferredNames()
{
    static const QStringList names { QStringLiteral("Dissolve"), QStringLiteral("Slide"), QStringLiteral("Swipe"),
        QStringLiteral("Swipe2"), QStringLiteral("Zoom Dissolve"), QStringLiteral("Circle Close"),
        QStringLiteral("Circle Open") };
    return names;
}

// Every entry below the folder whose extension is "qtz", as paths relative to it, in name
// order: the file system's own order is not fixed, and one order keeps defaults the same.
QStringList compositionSubpaths(const QString& folder)
{
    QStringList subpaths;
    const QDir root(folder);
    // AllEntries also returns folders, so a folder named "x.qtz" is listed too;
    // getQuartzRenderAttrsForPath then leaves its composition null.
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // The suffix is what follows the last dot, compared with case: "a.b.qtz" is taken, "a.QTZ"
        // is not.
        if (info.suffix() == kCompositionExtension)
            subpaths.append(root.relativeFilePath(info.filePath()));
    }
    std::sort(subpaths.begin(), subpaths.end());
    return subpaths;
}

} // namespace

QuartzRenderManager::QuartzRenderManager()
    : QuartzRenderManager(QString())
{
}

QuartzRenderManager::QuartzRenderManager(const QString& bundlePath)
    : m_bundlePath(bundlePath)
{
    if (bundlePath.isEmpty())
        return;
    if (!QFileInfo(bundlePath).isDir()) {
        qCWarning(lcQuartzList).noquote() << "no composition bundle at" << bundlePath;
        return;
    }
    for (const QString& subpath : compositionSubpaths(bundlePath)) {
        const QString path = QDir(bundlePath).filePath(subpath);
        const QString name = quartzRenderNameForPath(path);
        // A file called just ".qtz" has the right suffix but an empty base name, so it could not
        // be looked up.
        if (name.isEmpty())
            continue;
        // With "a/Wipe.qtz" and "b/Wipe.qtz" the map keeps the second, while the name list gets
        // "Wipe" twice.
        m_templates.insert(name, getQuartzRenderAttrsForPath(path));
        m_templateNames.append(name);
    }
}

QuartzRenderManager::~QuartzRenderManager() = default;

std::shared_ptr<QuartzRenderManager> QuartzRenderManager::manager()
{
    static const std::shared_ptr<QuartzRenderManager> shared = std::make_shared<QuartzRenderManager>();
    return shared;
}

QString QuartzRenderManager::bundleResourceName() const
{
    return {};
}

QString QuartzRenderManager::quartzRenderResourceBundlePathFor(const QString& bundleResourceName)
{
    if (bundleResourceName.isEmpty())
        return {};
    const QString resources = pf::Application::resourcesPath();
    // An empty folder would turn the result into a path relative to the working directory.
    if (resources.isEmpty())
        return {};
    return QDir(resources).filePath(bundleResourceName + QStringLiteral(".bundle"));
}

QString QuartzRenderManager::quartzRenderNameForPath(const QString& path)
{
    // Cuts only the last extension: "Zoom.v2.qtz" becomes "Zoom.v2".
    return QFileInfo(path).completeBaseName();
}

QuartzRenderManager::RenderAttrs QuartzRenderManager::getQuartzRenderAttrsForPath(const QString& path)
{
    RenderAttrs attrs;
    attrs.path = path;
    if (QFileInfo(path).isFile())
        attrs.obj = pf::composition::Composition::compositionWithFile(path);
    if (!attrs.obj)
        qCWarning(lcQuartzList).noquote() << "composition" << path << "does not load; listed without it";
    return attrs;
}

std::vector<QuartzRenderManager::CompositionRef> QuartzRenderManager::allComposition() const
{
    std::vector<CompositionRef> compositions;
    for (const RenderAttrs& attrs : m_templates) {
        if (attrs.obj)
            compositions.push_back(attrs.obj);
    }
    return compositions;
}

std::optional<QuartzRenderManager::RenderAttrs> QuartzRenderManager::renderDictForName(const QString& name) const
{
    const auto found = m_templates.constFind(name);
    if (found == m_templates.constEnd())
        return std::nullopt;
    // A file that did not load still gives attributes, with a null composition; only an unknown
    // name gives nullopt.
    return *found;
}

QuartzRenderManager::CompositionRef QuartzRenderManager::compositionForName(const QString& name) const
{
    const auto found = m_templates.constFind(name);
    return found == m_templates.constEnd() ? nullptr : found->obj;
}

QString QuartzRenderManager::defaultCompositionName() const
{
    // value(0) returns an empty string for an empty list, where at(0) would be out of range.
    return m_templateNames.value(0);
}

QuartzRenderManager::CompositionRef QuartzRenderManager::defaultComposition() const
{
    // Null when the first file did not load; the search does not move on to the next name.
    return compositionForName(defaultCompositionName());
}

QStringList QuartzRenderManager::allCompositionNamesResort() const
{
    QStringList names;
    QSet<QString> taken;
    for (const QString& name : preferredNames()) {
        if (m_templateNames.contains(name) && !taken.contains(name)) {
            names.append(name);
            taken.insert(name);
        }
    }
    // Scan order Blinds, Slide, Blinds, Dissolve comes out as Dissolve, Slide, Blinds: the set
    // drops names already placed and the second Blinds.
    for (const QString& name : m_templateNames) {
        if (!taken.contains(name)) {
            names.append(name);
            taken.insert(name);
        }
    }
    return names;
}
