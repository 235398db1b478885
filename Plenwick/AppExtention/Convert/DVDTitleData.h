// A title of the disc-structure list: its entries in order, its name, the list page that
// holds it and its button on that page.
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include <memory>
#include <mutex>
#include <vector>

class DVDPageData;
class DVDPageItem;
class MediaData;
class TitleDataView;

class DVDTitleData : public CodingBase {
    PF_OBJECT(DVDTitleData, CodingBase)

public:
    using MediaList = std::vector<std::shared_ptr<MediaData>>;

    DVDTitleData();
    ~DVDTitleData() override;

    MediaList mediaDataArray() const;
    void setMediaDataArray(MediaList media);
    QString name() const;
    void setName(QString name);
    std::shared_ptr<DVDPageData> superPage() const;
    void setSuperPage(const std::shared_ptr<DVDPageData>& page);
    // The title's button on its menu page.
    std::shared_ptr<DVDPageItem> menuItem() const;
    void setMenuItem(std::shared_ptr<DVDPageItem> item);
    // Not archived.
    std::shared_ptr<TitleDataView> titleDataView() const;
    void setTitleDataView(std::shared_ptr<TitleDataView> view);

    QStringList allCoderKeys() const override;

private:
    mutable std::mutex m_lock;
    MediaList m_media;
    QString m_name;
    std::weak_ptr<DVDPageData> m_superPage;
    std::shared_ptr<DVDPageItem> m_menuItem;
    std::shared_ptr<TitleDataView> m_view;
};
