// The video sheet's subtitle settings: the file list, the text encodings tried when a file is
// opened (the engine reads UTF-8 only, so the text is kept as a UTF-8 copy, SubtitleFile), and
// the subtitle font, size, colour and position.
#include "Controller/VideoEditWindowController.h"

#include "AppExtention/Convert/SubtitleFile.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CommonFunction.h"

#include "View/VideoEditView/MenuPictureShowView.h"

#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

Q_LOGGING_CATEGORY(lcVideoSubtitle, "plenwick.videoedit.subtitle")

namespace {

// The number is stored as a qulonglong variant, the same type bindSubtitleControls builds for its
// lookup, so a row can be found again by its encoding.
void addEncoding(uint64_t encoding, const QString& name, std::vector<QVariantMap>& table)
{
    table.push_back({ { QStringLiteral("encoding"), QVariant::fromValue<qulonglong>(encoding) },
        { QStringLiteral("name"), name } });
}

} // namespace

std::vector<QVariantMap> VideoEditWindowController::makeSubtitleeEncodings()
{
    std::vector<QVariantMap> table;
    for (const SubtitleFile::Encoding& entry : SubtitleFile::encodings())
        addEncoding(entry.number, entry.name, table);
    return table;
}

// The table is built on the first call and kept for the rest of the run, so the returned reference
// stays valid and later calls cost nothing.
const std::vector<QVariantMap>& VideoEditWindowController::subtitleeEncodings()
{
    static const std::vector<QVariantMap> table = makeSubtitleeEncodings();
    return table;
}

QStringList VideoEditWindowController::availableFonts()
{
    return QFontDatabase::families();
}

// Passes on only the text of what SubtitleFile::read returns. An empty optional means nothing
// could be read, which differs from a file whose text is empty.
std::optional<QString> VideoEditWindowController::readSubtitleText(const QString& path, uint64_t encoding)
{
    const auto text = SubtitleFile::read(path, encoding);
    return text ? std::optional<QString>(text->text) : std::nullopt;
}

// Keys.

std::optional<QFont> VideoEditWindowController::subtitleFont() const
{
    auto settings = effector();
    return settings ? settings->subtitleFont() : std::nullopt;
}

// The font setters below end here. The setting is stored before the image is redrawn and the keys
// are reported, so both see the new font. The whole key group is reported because the font's name
// and size are read out of this one value.
void VideoEditWindowController::setSubtitleFont(const QFont& font)
{
    auto settings = effector();
    if (!settings)
        return;
    settings->setSubtitleFont(font);
    flushPlayerImage();
    flushSubtitleAttribute();
}

QString VideoEditWindowController::subtitleFontName() const
{
    const auto font = subtitleFont();
    return font ? font->family() : QString();
}

// A family that is not installed is ignored. The new font starts from the family's defaults and
// takes over only the current size, so weight and slant are not carried across.
void VideoEditWindowController::setSubtitleFontName(const QString& name)
{
    if (!QFontDatabase::hasFamily(name))
        return;
    QFont font(name);
    const auto current = subtitleFont();
    // A QFont holds its size in pixels or in points and gives -1 for the unit not in use, so the
    // test for a positive value finds the one that was set.
    if (current && current->pixelSize() > 0)
        font.setPixelSize(current->pixelSize());
    else if (current && current->pointSizeF() > 0)
        font.setPointSizeF(current->pointSizeF());
    setSubtitleFont(font);
}

// Gives 0 when there is no font. The number is in whichever unit the font uses, and fractional
// points are cut off: 13.5 points reads as 13.
int VideoEditWindowController::subtitleFontSize() const
{
    const auto font = subtitleFont();
    if (!font)
        return 0;
    return font->pixelSize() > 0 ? font->pixelSize() : int(font->pointSizeF());
}

// Needs an existing font with an installed family and a size above zero; otherwise nothing
// changes. The size stays in the font's own unit, so 24 means 24 pixels for a font set in pixels
// and 24 points for one set in points.
void VideoEditWindowController::setSubtitleFontSize(int size)
{
    const auto current = subtitleFont();
    if (!current || size <= 0 || !QFontDatabase::hasFamily(current->family()))
        return;
    QFont font = *current;
    if (font.pixelSize() > 0)
        font.setPixelSize(size);
    else
        font.setPointSize(size);
    setSubtitleFont(font);
}

QColor VideoEditWindowController::subtitleColor() const
{
    auto settings = effector();
    return settings ? settings->subtitleColor() : QColor();
}

// Reports just its own key, as no other subtitle key is derived from the colour.
void VideoEditWindowController::setSubtitleColor(const QColor& color)
{
    auto settings = effector();
    if (!settings)
        return;
    settings->setSubtitleColor(color);
    flushPlayerImage();
    CommonFunction::flushObject(this, QStringLiteral("subtitleColor"));
}

float VideoEditWindowController::subtitlePosition() const
{
    auto settings = effector();
    return settings ? settings->subtitlePosition() : 0;
}

void VideoEditWindowController::setSubtitlePosition(float position)
{
    auto settings = effector();
    if (!settings)
        return;
    settings->setSubtitlePosition(position);
    flushPlayerImage();
    CommonFunction::flushObject(this, QStringLiteral("subtitlePosition"));
}

uint64_t VideoEditWindowController::subtitleEncoding() const
{
    auto record = tqMovie();
    return record ? record->subtitleEncoding() : 0;
}

// Only stores the number. The text is not read again until subtitleChooseEncoding runs.
void VideoEditWindowController::setSubtitleEncoding(uint64_t encoding)
{
    if (auto record = tqMovie())
        record->setSubtitleEncoding(encoding);
}

QString VideoEditWindowController::subtitlePath() const
{
    auto record = tqMovie();
    return record ? record->subtitlePath() : QString();
}

// The value may be the load action instead of a real path, in which case the user is asked for a
// file. The keys are reported even when that dialog is cancelled, because the list has by then
// moved to the action's row and has to return to the stored path.
void VideoEditWindowController::setSubtitlePath(const QString& path)
{
    if (path == QLatin1String(kLoadSubtitleAction))
        subtitleChooseFile();
    else
        openSubtitlePath(path);
    flushSubtitleAttribute();
}

void VideoEditWindowController::flushSubtitleAttribute()
{
    for (const char* key : { "subtitleFont", "subtitleFontSize", "subtitleFontName", "subtitleColor",
             "subtitlePosition", "subtitlePath", "subtitleEncoding" })
        CommonFunction::flushObject(this, QString::fromLatin1(key));
}

// Returns false when there is no movie record or the file could not be taken. With a record, the
// log line and the redraw follow in both cases, so the picture matches whatever state the attempt
// left.
bool VideoEditWindowController::openSubtitlePath(const QString& path)
{
    auto record = tqMovie();
    if (!record)
        return false;
    // The text is kept as a UTF-8 copy that the project saves and the menu pictures reopen.
    const bool opened = SubtitleFile::choose(*record, path);
    auto engine = movie();
    qCInfo(lcVideoSubtitle) << "subtitle" << int(engine && engine->hasSubtitle());
    flushPlayerImage();
    return opened;
}

// Each row pairs the full path with a short title, so /films/a.srt is listed as a.srt. fillFiles
// reads the same two names.
void VideoEditWindowController::addSubtitlePathToList(const QString& path)
{
    m_subtitlePaths.push_back(
        { { QStringLiteral("object"), path }, { QStringLiteral("title"), QFileInfo(path).fileName() } });
    CommonFunction::flushObject(this, QStringLiteral("subtitlePaths"));
}

void VideoEditWindowController::subtitleChooseFile()
{
    const QString path = chooseFile(QDialog::tr("Subtitles"), { "*.srt", "*.ass", "*.smi", "*.sami" });
    if (path.isEmpty())
        return;
    // Opened before it is listed: reporting the list's key refills the box, which selects its row
    // by the current subtitlePath().
    openSubtitlePath(path);
    addSubtitlePathToList(path);
    flushSubtitleAttribute();
}

// Opens the current file again with the record as it now stands, so setSubtitleEncoding has to be
// called first.
void VideoEditWindowController::subtitleChooseEncoding()
{
    openSubtitlePath(subtitlePath());
}

// The page.

namespace {

// A font list that shows each name in its own face while it is open.
class FontNameComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        // Faces are set when the list is first opened, not when it is filled. Rows that already
        // have one are skipped, which keeps later openings cheap.
        for (int index = 0; index < count(); ++index) {
            if (itemData(index, Qt::FontRole).isValid())
                continue;
            // A name that is no installed family is drawn in the default font.
            QFont face = QFontDatabase::hasFamily(itemText(index)) ? QFont(itemText(index)) : QFont();
            face.setPointSize(11);
            setItemData(index, face, Qt::FontRole);
        }
        QComboBox::showPopup();
    }

    void hidePopup() override
    {
        QComboBox::hidePopup();
        // Clearing the role makes the current row count as unset, so the next showPopup gives it
        // its face again. The index is -1 when nothing is selected.
        if (currentIndex() >= 0)
            setItemData(currentIndex(), QVariant(), Qt::FontRole);
    }
};

} // namespace

// Creates the controls and their outgoing connections; bindSubtitleControls handles the other
// direction and finds each control by the object name given here, so the names must agree in both.
void VideoEditWindowController::buildSubtitleTab(QWidget* page)
{
    // The handlers hold a weak pointer, so the page does not keep the controller alive and a late
    // signal does nothing. shared_from_this needs a controller already owned by a shared_ptr.
    std::weak_ptr<VideoEditWindowController> weak
        = std::static_pointer_cast<VideoEditWindowController>(shared_from_this());
    auto* grid = new QGridLayout(page);

    auto* files = new QComboBox(page);
    files->setObjectName(QStringLiteral("subtitlePathButton"));
    files->setMinimumWidth(200);
    // activated is sent for a user's choice and not for setCurrentIndex, so a refresh from the
    // bindings does not open the file again.
    QObject::connect(files, &QComboBox::activated, files, [weak, files](int index) {
        if (auto controller = weak.lock())
            controller->setSubtitlePath(files->itemData(index).toString());
    });
    grid->addWidget(new QLabel(QDialog::tr("Subtitle:"), page), 0, 0);
    grid->addWidget(files, 0, 1);

    auto* encodings = new QComboBox(page);
    encodings->setObjectName(QStringLiteral("subtitleEncoding"));
    for (const QVariantMap& entry : subtitleeEncodings())
        encodings->addItem(entry.value(QStringLiteral("name")).toString(), entry.value(QStringLiteral("encoding")));
    QObject::connect(encodings, &QComboBox::activated, encodings, [weak, encodings](int index) {
        if (auto controller = weak.lock()) {
            // Stored first, then reopened, so the file is opened with the new number already in
            // the record.
            controller->setSubtitleEncoding(encodings->itemData(index).toULongLong());
            controller->subtitleChooseEncoding();
        }
    });
    grid->addWidget(new QLabel(QDialog::tr("Encoding:"), page), 0, 2);
    grid->addWidget(encodings, 0, 3);

    auto* fonts = new FontNameComboBox(page);
    fonts->setObjectName(QStringLiteral("subtitleFontName"));
    fonts->addItems(availableFonts());
    QObject::connect(fonts, &QComboBox::activated, fonts, [weak, fonts](int index) {
        if (auto controller = weak.lock())
            controller->setSubtitleFontName(fonts->itemText(index));
    });
    grid->addWidget(new QLabel(QDialog::tr("Font:"), page), 1, 0);
    grid->addWidget(fonts, 1, 1);
    auto* size = new QSpinBox(page);
    size->setObjectName(QStringLiteral("subtitleFontSize"));
    size->setRange(1, 400);
    // editingFinished also comes when the box merely loses focus; comparing the values avoids
    // setting an unchanged font again.
    QObject::connect(size, &QSpinBox::editingFinished, size, [weak, size] {
        if (auto controller = weak.lock(); controller && size->value() != controller->subtitleFontSize())
            controller->setSubtitleFontSize(size->value());
    });
    grid->addWidget(new QLabel(QDialog::tr("Size:"), page), 1, 2);
    grid->addWidget(size, 1, 3);

    auto* colour = new QPushButton(page);
    colour->setObjectName(QStringLiteral("subtitleColor"));
    colour->setFixedSize(44, 22);
    QObject::connect(colour, &QPushButton::clicked, colour, [weak, colour] {
        auto controller = weak.lock();
        if (!controller)
            return;
        // The panel is shown without blocking and deletes itself on close. It has no buttons, so
        // each colour takes effect as it is picked. It can outlive the controller, hence the weak
        // pointer in its handler.
        auto* panel = new QColorDialog(controller->subtitleColor(), colour->window());
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        QObject::connect(panel, &QColorDialog::currentColorChanged, panel, [weak](const QColor& color) {
            if (auto live = weak.lock())
                live->colorPanelColorDidChange(color);
        });
        panel->show();
    });
    grid->addWidget(new QLabel(QDialog::tr("Color:"), page), 2, 0);
    grid->addWidget(colour, 2, 1);
    auto* position = new QSlider(Qt::Horizontal, page);
    position->setObjectName(QStringLiteral("subtitlePosition"));
    position->setRange(0, 100);
    // The slider's 0 to 100 becomes a fraction, so 45 is stored as 0.45. Unlike activated,
    // valueChanged also follows setValue, which is why the binding blocks signals.
    QObject::connect(position, &QSlider::valueChanged, position, [weak](int value) {
        if (auto controller = weak.lock())
            controller->setSubtitlePosition(float(value) / 100.0f);
    });
    grid->addWidget(new QLabel(QDialog::tr("Position:"), page), 2, 2);
    grid->addWidget(position, 2, 3);
}

void VideoEditWindowController::bindSubtitleControls()
{
    auto fillFiles = [this] {
        auto* files = control<QComboBox>(QStringLiteral("subtitlePathButton"));
        if (!files)
            return;
        // Clearing and refilling would otherwise send index changes for rows the user never chose.
        const QSignalBlocker block(files);
        files->clear();
        for (const QVariantMap& entry : m_subtitlePaths)
            files->addItem(entry.value(QStringLiteral("title")).toString(), entry.value(QStringLiteral("object")));
        // findData gives -1 for a path that is not listed, which leaves the box with no selection.
        files->setCurrentIndex(files->findData(subtitlePath()));
    };
    bindKey(QStringLiteral("subtitlePaths"), fillFiles);
    bindKey(QStringLiteral("subtitlePath"), [this] {
        if (auto* files = control<QComboBox>(QStringLiteral("subtitlePathButton"))) {
            const QSignalBlocker block(files);
            files->setCurrentIndex(files->findData(subtitlePath()));
        }
    });
    bindKey(QStringLiteral("subtitleEncoding"), [this] {
        if (auto* encodings = control<QComboBox>(QStringLiteral("subtitleEncoding")))
            encodings->setCurrentIndex(encodings->findData(QVariant::fromValue<qulonglong>(subtitleEncoding())));
    });
    bindKey(QStringLiteral("subtitleFontName"), [this] {
        if (auto* fonts = control<QComboBox>(QStringLiteral("subtitleFontName")))
            fonts->setCurrentIndex(fonts->findText(subtitleFontName()));
    });
    bindKey(QStringLiteral("subtitleFontSize"), [this] {
        auto* size = control<QSpinBox>(QStringLiteral("subtitleFontSize"));
        // While the box has focus its value is left alone, so a refresh cannot overwrite a number
        // being typed. With no font the size is 0, which the box raises to its minimum of 1.
        if (size && !size->hasFocus()) {
            const QSignalBlocker block(size);
            size->setValue(subtitleFontSize());
        }
    });
    bindKey(QStringLiteral("subtitleColor"), [this] {
        // HexArgb puts the alpha first, so half-transparent red becomes #80ff0000 and the button
        // shows the transparency too.
        if (auto* colour = control<QPushButton>(QStringLiteral("subtitleColor")))
            colour->setStyleSheet(QStringLiteral("background-color: %1;").arg(subtitleColor().name(QColor::HexArgb)));
    });
    bindKey(QStringLiteral("subtitlePosition"), [this] {
        auto* position = control<QSlider>(QStringLiteral("subtitlePosition"));
        // Dragging calls setSubtitlePosition, which reports this same key; the check keeps the
        // handle from being moved under the user's hand.
        if (position && !position->isSliderDown()) {
            const QSignalBlocker block(position);
            // Rounded, not cut off, so a product just below 29 still puts the slider on 29.
            position->setValue(int(std::lround(subtitlePosition() * 100)));
        }
    });
}
