// The real main window offscreen in menu mode with one page shown and one of its items
// selected, for the title, static-text and button editors.
#pragma once

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "Controller/MainWindowWidgetController.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/TextStyleEditing.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include "MenuCanvasFixtures.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace editorfixtures {

inline std::shared_ptr<DVDPageItem> itemOf(int64_t type, QRectF frame)
{
    auto made = std::make_shared<DVDPageItem>();
    made->setType(type);
    made->setFrame(frame);
    return made;
}

// A text item: its styled text pointed back at it, the frame fitted to the text.
inline std::shared_ptr<DVDPageItem> textItemOf(int64_t type, QPointF centre, const QString& string)
{
    auto made = itemOf(type, QRectF(centre, QSizeF(1, 1)));
    auto text = std::make_shared<EffectTextImage>();
    text->setTextString(string);
    text->setMedia(made);
    made->setTextSource(text);
    if (type == DVDPageItem::TextTitle)
        made->setTitleUseType(2);
    made->setFrame(QRectF(centre.x() - text->size().width() / 2, centre.y() - text->size().height() / 2,
        text->size().width(), text->size().height()));
    return made;
}

class MenuItemEditorTest : public menufixtures::MenuWindowTest {
protected:
    void TearDown() override
    {
        TextStyleEditing::setImageOpenPanel(nullptr);
        MenuWindowTest::TearDown();
    }

    // Shows a page of the disc holding the items and selects one of them.
    std::shared_ptr<DVDPage> show(
        const std::vector<std::shared_ptr<DVDPageItem>>& items, const std::shared_ptr<DVDPageItem>& selected)
    {
        auto page = std::make_shared<DVDPage>();
        page->setItemArray(items);
        auto pages = m_delegate->dvd()->pageArray();
        pages.push_back(page);
        m_delegate->dvd()->setPageArray(pages);
        m_menu->updateMenuPage(page);
        if (selected)
            m_menu->setSelectedItems({ selected });
        return page;
    }

    // Shows the editor's window as the item control bar would, without its modal run, and
    // answers its control of that name.
    template <class T> T* shownControl(QDialog* window, const char* name)
    {
        window->show();
        EXPECT_TRUE(testsupport::processEventsUntil([window] { return window->isVisible(); }));
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    // Runs the step while the window it opens runs modally, closing that window from inside the
    // run; answers the modal window's name.
    QString runAndClose(const std::function<void()>& step)
    {
        QString name;
        int tries = 0;
        std::function<void()> poll = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                if (++tries < 400)
                    QTimer::singleShot(5, poll);
                return;
            }
            name = modal->objectName();
            modal->close();
        };
        QTimer::singleShot(0, poll);
        step();
        return name;
    }
};

} // namespace editorfixtures
