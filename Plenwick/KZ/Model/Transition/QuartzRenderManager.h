// The compositions of one resource bundle of the application, by name: every "*.qtz" file at
// any depth of the bundle folder, loaded once when the list is made and kept for its life.
// The list never changes after construction, so any thread may read it.
#pragma once

#include "KZ/Model/Transition/QuartzRenderManagerSortDelegate.h"

#include "Composition/Composition.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QuartzRenderManager : public QuartzRenderManagerSortDelegate {
public:
    using CompositionRef = std::shared_ptr<const pf::composition::Composition>;

    // The attributes of one composition file.
    struct RenderAttrs {
        // The loaded composition ("obj"); null when the file does not load.
        CompositionRef obj;
        // The file's full path ("path").
        QString path;
    };

    // The base class names no bundle, so its list is empty.
    QuartzRenderManager();
    // The list of the bundle folder at the path; an empty path, or one that is no readable
    // folder, gives empty lists.
    explicit QuartzRenderManager(const QString& bundlePath);
    ~QuartzRenderManager() override;
    QuartzRenderManager(const QuartzRenderManager&) = delete;
    QuartzRenderManager& operator=(const QuartzRenderManager&) = delete;

    // The shared list of this class, made on first use (from any thread).
    static std::shared_ptr<QuartzRenderManager> manager();

    // Empty here; a subclass names its bundle ("<name>.bundle" in the resources folder).
    virtual QString bundleResourceName() const;
    // <resources folder>/<name>.bundle, or empty for an empty name.
    static QString quartzRenderResourceBundlePathFor(const QString& bundleResourceName);
    // The folder this list was made from.
    QString quartzRenderResourceBundlePath() const { return m_bundlePath; }

    // The file's name without its extension.
    static QString quartzRenderNameForPath(const QString& path);
    static RenderAttrs getQuartzRenderAttrsForPath(const QString& path);

    // Name -> attributes; a later file of the same name replaced an earlier one.
    const QMap<QString, RenderAttrs>& templates() const { return m_templates; }
    // The names in scan order, one per file found (a name found twice is listed twice).
    const QStringList& templateNames() const { return m_templateNames; }
    QStringList allCompositionNames() const { return m_templateNames; }
    // The compositions that loaded, in name order.
    std::vector<CompositionRef> allComposition() const;
    std::optional<RenderAttrs> renderDictForName(const QString& name) const;
    // Null for a name the list does not hold or a file that did not load.
    CompositionRef compositionForName(const QString& name) const;
    // The first name in scan order; empty when there is none.
    QString defaultCompositionName() const;
    CompositionRef defaultComposition() const;
    // "Dissolve", "Slide", "Swipe", "Swipe2", "Zoom Dissolve", "Circle Close", "Circle Open"
    // as far as present, then the other names in scan order; each name once.
    QStringList allCompositionNamesResort() const override;

private:
    QString m_bundlePath;
    QMap<QString, RenderAttrs> m_templates;
    QStringList m_templateNames;
};
