// The main window's list of menu pages, titles and clips: the list pane's controller. It keeps
// the list's selection and current page and tells the main window whenever the list changed.
#pragma once

#include <QPointer>

#include <cstdint>
#include <memory>

class DVDPageData;
class ListTableView;
class QWidget;

namespace pf {
class Object;
}

class ListEditViewController : public std::enable_shared_from_this<ListEditViewController> {
public:
    enum SelectedType : int64_t { SelectedNone = 0, SelectedMedia = 1, SelectedTitle = 2, SelectedPage = 3 };

    ListEditViewController();
    virtual ~ListEditViewController();

    // The pane, made on first use; the controller deletes it unless a window already has.
    QWidget* view();
    // Call once the controller is held by a shared pointer: selects nothing and, when the
    // project has no page yet, adds the first one (a project opened earlier gets none extra).
    void awakeFromNib();

    // A new empty page added to the project, made current, with the default menu drawer.
    void addMenuPageToArray();
    void addMenuPageAction() { addMenuPageToArray(); }
    std::shared_ptr<DVDPageData> currentDVDPage() const { return m_currentDVDPage.lock(); }
    // Not retained; nil clears it.
    void setCurrentDVDPage(const std::shared_ptr<DVDPageData>& page) { m_currentDVDPage = page; }
    ListTableView* listTableView();

    // The main window resynchronises the disc and the capacity, the last page becomes current
    // when none is, and the document is marked edited.
    virtual void listSourceHasChanged();
    // Removes the selected clip, title or page from the list, then reloads it.
    virtual void deleteSelectedData();

    virtual int64_t selectedType() const { return m_selectedType; }
    std::shared_ptr<pf::Object> selectedObject() const { return m_selectedObject.lock(); }
    // What the list shows selected: a MediaData (1), DVDTitleData (2) or DVDPageData (3).
    void setSelection(int64_t type, const std::shared_ptr<pf::Object>& object);

private:
    QPointer<QWidget> m_view;
    QPointer<ListTableView> m_listTableView;
    std::weak_ptr<DVDPageData> m_currentDVDPage;
    int64_t m_selectedType = SelectedNone;
    std::weak_ptr<pf::Object> m_selectedObject;
};
