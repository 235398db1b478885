#include "Controller/VideoEditWindowController.h"

#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/TQMovie.h"
#include "Controller/MainWindowController.h"
#include "ControllerFunction.h"
#include "HelperExtention.h"
#include "View/ListEditView/ListRowViews.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

VideoEditWindowController::VideoEditWindowController() = default;

VideoEditWindowController::~VideoEditWindowController()
{
    delete m_window.data();
}

QDialog* VideoEditWindowController::window()
{
    if (!m_window) {
        m_window = new QDialog;
        m_window->setWindowTitle(QDialog::tr("Edit Video"));
        m_window->resize(640, 480);
        auto* layout = new QVBoxLayout(m_window);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, m_window);
        layout->addStretch(1);
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, m_window, &QDialog::accept);
        QObject::connect(m_window, &QDialog::finished, m_window, [this] { sheetClosed(); });
        HelperExtention::centreOnScreen(m_window);
    }
    return m_window;
}

void VideoEditWindowController::updateWindowWithMedia(const std::shared_ptr<MediaData>& media)
{
    m_media = media;
    if (media) {
        auto movie = media->tqmovie();
        auto section = media->sectionItem();
        if (movie && section) {
            movie->setTrimStart(section->startTimeInMedia());
            movie->setTrimStop(section->endTimeInMedia());
        }
    }
    QDialog* sheet = window();
    if (auto main = ControllerFunction::mainController()) {
        if (QWidget* parent = main->window(); parent && sheet->parentWidget() != parent)
            sheet->setParent(parent, sheet->windowFlags() | Qt::Sheet);
    }
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void VideoEditWindowController::sheetClosed()
{
    if (m_media) {
        if (auto row = m_media->mediaDataView())
            row->updateMediaTimeAfterVideoEdit();
        if (m_media->isSubMedia()) {
            auto group = m_media->superMediaData();
            if (auto groupRow = group ? group->mediaDataView() : nullptr)
                groupRow->updateMediaTimeAfterVideoEdit();
        }
    }
    if (auto main = ControllerFunction::mainController())
        main->setDocumentEdited(true);
}
