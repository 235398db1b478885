// The library of menu material: template buttons, frames with their masks, backgrounds and
// template menus, loaded once per process from "menu_template.plugin" in the resources.
#pragma once

#include "Core/Object.h"

#include <QImage>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class DVDLibraryButtonResource;
class DVDLibraryFrameResource;
class DVDLibraryResourceCoder;
class DVDMenu;
class DVDMenuBackgroundResource;
class DVDMenuItem;

class __attribute__((visibility("default"))) DVDLibraryResource : public pf::Object {
    PF_OBJECT_NO_KEYS(DVDLibraryResource, pf::Object)

public:
    DVDLibraryResource();
    ~DVDLibraryResource() override;

    // The process-wide library, loaded on first use.
    static std::shared_ptr<DVDLibraryResource> share();

    // <resources>/menu_template.plugin
    QString resourcePath() const;
    bool loadNewTemplate() const { return true; }
    void load();
    // Builds the four lists from a template folder. What cannot be read is skipped and logged.
    void loadMenuResourceTemplate(const QString& folder);

    std::vector<std::shared_ptr<DVDLibraryButtonResource>> buttons() const;
    void setButtons(std::vector<std::shared_ptr<DVDLibraryButtonResource>> buttons);
    std::vector<std::shared_ptr<DVDLibraryFrameResource>> frames() const;
    void setFrames(std::vector<std::shared_ptr<DVDLibraryFrameResource>> frames);
    std::vector<std::shared_ptr<DVDMenuBackgroundResource>> backgrounds() const;
    void setBackgrounds(std::vector<std::shared_ptr<DVDMenuBackgroundResource>> backgrounds);
    std::vector<std::shared_ptr<DVDMenu>> menus() const;
    void setMenus(std::vector<std::shared_ptr<DVDMenu>> menus);

    // The last resource whose path ends with the key or whose name equals it; nil for an
    // empty key or no match.
    template <class T>
    static std::shared_ptr<T> findResource(const QString& key, const std::vector<std::shared_ptr<T>>& list)
    {
        if (key.isEmpty())
            return {};
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (*it && ((*it)->path().endsWith(key) || (*it)->name() == key))
                return *it;
        return {};
    }
    std::shared_ptr<DVDLibraryFrameResource> frameResourceForPath(const QString& key) const;
    std::shared_ptr<DVDLibraryButtonResource> buttonResourceForPath(const QString& key) const;
    std::shared_ptr<DVDMenuBackgroundResource> backgroundResourceForPath(const QString& key) const;

    // A picture read from the template folder on every call; null when it cannot be read.
    QImage imageWithName(const QString& relativePath) const;

    // Hooks by which a writer and a reader would carry a text item in a template.
    pf::Value menuTextItemInfo(const std::shared_ptr<DVDMenuItem>& item) const;
    void loadMenuTextItem(const std::shared_ptr<DVDMenuItem>& item, const pf::Value& info);

    // A template menu chosen at random; nil when there are none.
    std::shared_ptr<DVDMenu> defaultMenu() const;
    // The last template menu with this identifier.
    std::shared_ptr<DVDMenu> dvdMenuForIdentifier(const QString& identifier) const;
    static float scalePoint(float value, float with);

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<DVDLibraryButtonResource>> m_buttons;
    std::vector<std::shared_ptr<DVDLibraryFrameResource>> m_frames;
    std::vector<std::shared_ptr<DVDMenuBackgroundResource>> m_backgrounds;
    std::vector<std::shared_ptr<DVDMenu>> m_menus;
};
