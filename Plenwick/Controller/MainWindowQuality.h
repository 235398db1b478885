// The main window's disc quality and capacity: the quality pop-up (five fixed rates, the
// project's own rate when it is another, and a custom size), the disc-size pop-up, the
// custom-size dialog and the projected size shown in the capacity bar. The window owns the
// pop-ups and the bar and hands them over here; this wires their actions and keeps the dialog.
// The project is the application delegate's.
#pragma once

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CustomCapacityView;
class CustomDigitFomatter;
class MediaData;
class QWidget;

class MainWindowQuality {
    Q_DECLARE_TR_FUNCTIONS(MainWindowQuality)

public:
    static constexpr int64_t kD5Capacity = 4700000000;
    static constexpr int64_t kD9Capacity = 8300000000;
    // The rates production encodes with (kbps).
    static constexpr int64_t kMinBitrate = 500;
    static constexpr int64_t kMaxBitrate = 8000;
    // What a quality item does, in its Qt::UserRole data: a table tag (0-4) or one of these.
    static constexpr int kUseExistQualityItem = 100;
    static constexpr int kCustomSizeItem = 101;
    // The index of the project's own rate when it is none of the table's.
    static constexpr int kExistQualityIndex = 6;

    // Any control may be nil. The dialog is made on this window.
    MainWindowQuality(QComboBox* dvdQualityPopBtn, CustomCapacityView* capacityView, QComboBox* dvdModelPopButton,
        QWidget* window = nullptr);
    ~MainWindowQuality();
    MainWindowQuality(const MainWindowQuality&) = delete;
    MainWindowQuality& operator=(const MainWindowQuality&) = delete;

    // The quality table: titles and kbps by tag.
    static QStringList menuItemTitles();
    static std::vector<int64_t> qualityValueArray();
    // "D5 / 4.7GB" and "D9 / 8.3GB", as the window fills its disc-size pop-up.
    static void fillDvdModelPopButton(QComboBox* popButton);

    // Rebuilds the quality pop-up and selects the project's rate.
    void setDvdQualityMenu();
    void menuItemDVDQualityAction(int tag);
    // The "%ld kbps" item.
    void useExistQualityAction(const QString& title);
    void dvdModelChangedAction();

    // The custom-size dialog. Opening runs it application-modally (or through the modal
    // runner) and returns once it has closed; the rate is applied at every change meanwhile.
    void openCustomDvdQualityWnd();
    void changedQualityUseField();
    void changeQualityUseSlider();
    void customQualityOkAction();
    void doCustomQualityOk();
    void p_updateCustomBitrateQualityString();
    // Runs the open dialog; QDialog::exec() unless tests give their own.
    using ModalRunner = std::function<void(QDialog& dialog)>;
    void setModalRunner(ModalRunner runner);

    QDialog* customQualityWindow() const { return m_customQualityWindow; }
    QLineEdit* customQualityField() const { return m_customQualityField; }
    QSlider* customQualitySlider() const { return m_customQualitySlider; }
    QLabel* customBitrateLabel() const { return m_customBitrateLabel; }
    QPushButton* customQualityOkButton() const { return m_customQualityOkButton; }
    int64_t minQualityValue() const { return m_minQualityValue; }
    int64_t maxQualityValue() const { return m_maxQualityValue; }
    // Megabytes; the slider and the field show it.
    int64_t qualityValue() const { return m_qualityValue; }
    void setQualityValue(int64_t megabytes);
    QString customDVDBitrateString() const { return m_customDVDBitrateString; }

    // Whole megabytes of the project at the rate (held to 500..8000 kbps), and back.
    float p_dvdBitrateToSize(int64_t kbps) const;
    int64_t p_dvdSizeToBitrate(float megabytes) const;
    // Seconds of the titles' media and, with menus, of every menu page.
    double p_dvdTotalVideoTime() const;
    // Seconds of a list entry: its kept parts within its range.
    static double totalMediaDataTime(const std::shared_ptr<MediaData>& media);

    // Recomputes the projected size and redraws the bar.
    void changeCapacityValue();
    // Projected bytes, as of the last changeCapacityValue().
    int64_t totalUsedSpace() const { return m_totalUsedSpace; }
    // The projected size of `seconds` of video at the rate (held to 500..8000 kbps).
    static int64_t projectedBytes(double seconds, int64_t kbps);
    // Whether any title of the list holds media.
    static bool hasMediaInList();
    // Video kbps that fill the bytes over the seconds.
    static int getDvdSizeToBitrate(int64_t bytes, double seconds);

private:
    void makeCustomQualityWindow(QWidget* window);
    void showQualityValue();
    int64_t projectBitrate() const;

    QPointer<QComboBox> m_dvdQualityPopBtn;
    QPointer<CustomCapacityView> m_capacityView;
    QPointer<QComboBox> m_dvdModelPopButton;
    int64_t m_totalUsedSpace = 0;

    QPointer<QDialog> m_customQualityWindow;
    QPointer<QLineEdit> m_customQualityField;
    QPointer<CustomDigitFomatter> m_customQualityFormatter;
    QPointer<QSlider> m_customQualitySlider;
    QPointer<QLabel> m_customBitrateLabel;
    QPointer<QPushButton> m_customQualityOkButton;
    // What the window starts with, until the dialog first opens.
    int64_t m_minQualityValue = 500;
    int64_t m_maxQualityValue = 8000;
    int64_t m_qualityValue = 0;
    QString m_customDVDBitrateString;
    ModalRunner m_modalRunner;
    // The pop-ups outlive this; their actions must not.
    std::vector<QMetaObject::Connection> m_connections;
};
