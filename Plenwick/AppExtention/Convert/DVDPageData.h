// A menu page of the disc-structure list: its titles, its name and the menu page it stands for.
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include <memory>
#include <mutex>
#include <vector>

class DVDPage;
class DVDPageDataView;
class DVDTitleData;

class DVDPageData : public CodingBase {
    PF_OBJECT(DVDPageData, CodingBase)

public:
    using TitleList = std::vector<std::shared_ptr<DVDTitleData>>;

    DVDPageData();
    ~DVDPageData() override;

    TitleList titleDataArray() const;
    void setTitleDataArray(TitleList titles);
    QString name() const;
    void setName(QString name);
    std::shared_ptr<DVDPage> menuPage() const;
    void setMenuPage(std::shared_ptr<DVDPage> page);
    // Not archived.
    std::shared_ptr<DVDPageDataView> dvdPageView() const;
    void setDvdPageView(std::shared_ptr<DVDPageDataView> view);

    QStringList allCoderKeys() const override;

private:
    mutable std::mutex m_lock;
    TitleList m_titles;
    QString m_name;
    std::shared_ptr<DVDPage> m_menuPage;
    std::shared_ptr<DVDPageDataView> m_view;
};
