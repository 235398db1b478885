// The disc-structure list's row views as the model sees them: each points back, weakly, at
// the model object it shows. The list gives them their widgets.
#pragma once

#include "Core/Object.h"

#include <memory>
#include <mutex>

class DVDPageData;
class DVDTitleData;
class MediaData;

// A row's weak back reference to its model object.
template <class Model>
class ListRowView : public pf::Object {
public:
    std::shared_ptr<Model> model() const
    {
        std::lock_guard lock(m_lock);
        return m_model.lock();
    }
    void setModel(const std::shared_ptr<Model>& model)
    {
        std::lock_guard lock(m_lock);
        m_model = model;
    }

private:
    mutable std::mutex m_lock;
    std::weak_ptr<Model> m_model;
};

class MediaDataView : public ListRowView<MediaData> {
    PF_OBJECT_NO_KEYS(MediaDataView, pf::Object)

public:
    std::shared_ptr<MediaData> media() const { return model(); }
    void setMedia(const std::shared_ptr<MediaData>& media) { setModel(media); }
};

class TitleDataView : public ListRowView<DVDTitleData> {
    PF_OBJECT_NO_KEYS(TitleDataView, pf::Object)

public:
    std::shared_ptr<DVDTitleData> title() const { return model(); }
    void setTitle(const std::shared_ptr<DVDTitleData>& title) { setModel(title); }
};

class DVDPageDataView : public ListRowView<DVDPageData> {
    PF_OBJECT_NO_KEYS(DVDPageDataView, pf::Object)

public:
    std::shared_ptr<DVDPageData> page() const { return model(); }
    void setPage(const std::shared_ptr<DVDPageData>& page) { setModel(page); }
};
