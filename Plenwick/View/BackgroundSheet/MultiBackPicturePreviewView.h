// The preview box of the background slideshow: the selected photo while selection mode is on,
// otherwise the slideshow's frame at the preview time. The sheet drives it.
#pragma once

#include <QWidget>

#include <memory>

class BackgroundRenderData;

class MultiBackPicturePreviewView : public QWidget {
    Q_OBJECT

public:
    explicit MultiBackPicturePreviewView(QWidget* parent = nullptr);

    // The slideshow previewed; not retained.
    std::shared_ptr<BackgroundRenderData> data() const { return m_data.lock(); }
    void setData(const std::shared_ptr<BackgroundRenderData>& data);
    double playTime_() const { return m_playTime; }
    void setPlayTime_(double seconds);
    bool isPreviewSelection() const { return m_isPreviewSelection; }
    void setIsPreviewSelection(bool value);
    // Shows the selected photo.
    void b_showCurrentSelectedPictureWhenSelectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::weak_ptr<BackgroundRenderData> m_data;
    double m_playTime = 0;
    bool m_isPreviewSelection = false;
};
