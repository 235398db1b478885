// The restyling a themed window's title text gets: light grey with a soft grey shadow below.
// No window title field exists here to install it in (the window manager draws the title);
// the cell keeps the restyled text for whatever draws it.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextFormat>
#include <QTextLayout>

class CustomWindowTitleCell {
public:
    // Character-format properties that carry a text shadow: offset (lower-left space: a
    // positive y lies above), blur radius and colour.
    static constexpr int kShadowOffsetProperty = QTextFormat::UserProperty + 1;
    static constexpr int kShadowBlurRadiusProperty = QTextFormat::UserProperty + 2;
    static constexpr int kShadowColorProperty = QTextFormat::UserProperty + 3;

    using Attributes = QList<QTextLayout::FormatRange>;

    // Stores the text with the title colour and shadow added over its whole length, keeping
    // its other attributes.
    void setAttributedStringValue(const QString& string, const Attributes& attributes);
    QString stringValue() const { return m_string; }
    // Ranges in order, covering the whole text.
    const Attributes& attributes() const { return m_attributes; }

    QFont font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }

private:
    QString m_string;
    Attributes m_attributes;
    QFont m_font;
};
