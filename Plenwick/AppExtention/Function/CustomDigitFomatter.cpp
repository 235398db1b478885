/*
 * Judges an edit by the characters it put in, which lie between the remembered start of the edit
 * and the new caret. The field's signals refresh that start after a change, and validate uses it
 * for the next edit.
 */
#include "AppExtention/Function/CustomDigitFomatter.h"

#include <QLineEdit>

CustomDigitFomatter::CustomDigitFomatter(QLineEdit* field)
    : QValidator(field)
{
    setField(field);
}

void CustomDigitFomatter::setField(QLineEdit* field)
{
    // Dropped first, or a former field would go on overwriting the start kept for the new one.
    for (auto* connection : { &m_textConnection, &m_cursorConnection, &m_selectionConnection })
        disconnect(*connection);
    m_field = field;
    if (!field)
        return;
    field->setValidator(this);
    m_textConnection = connect(field, &QLineEdit::textChanged, this, &CustomDigitFomatter::noteSelection);
    m_cursorConnection = connect(field, &QLineEdit::cursorPositionChanged, this, &CustomDigitFomatter::noteSelection);
    m_selectionConnection = connect(field, &QLineEdit::selectionChanged, this, &CustomDigitFomatter::noteSelection);
    // No signal has come yet, so the start is taken from the field as it stands.
    noteSelection();
}

void CustomDigitFomatter::noteSelection()
{
    if (!m_field)
        return;
    m_selectionStart = m_field->hasSelectedText() ? m_field->selectionStart() : m_field->cursorPosition();
}

bool CustomDigitFomatter::isPartialStringValid(
    const QString& proposed, int proposedCaret, int originalSelectionStart, QString* error) const
{
    if (error)
        error->clear();
    if (proposed.size() > m_maxLength)
        return false;
    // A caret left of where the edit began is a deletion: nothing was inserted.
    QString inserted;
    // Typing 3 after "12" proposes "123" with the caret at 3; the start was 2, so only "3" is
    // checked.
    if (proposedCaret > originalSelectionStart && originalSelectionStart >= 0)
        inserted
            = proposed.mid(originalSelectionStart, proposedCaret - originalSelectionStart).left(qMax(0, m_maxLength));
    for (const QChar c : inserted) {
        if (!c.isDigit()) {
            if (error)
                *error = QStringLiteral("不是数字");
            return false;
        }
    }
    return true;
}

QValidator::State CustomDigitFomatter::validate(QString& input, int& pos) const
{
    // Nothing shows the error text.
    return isPartialStringValid(input, pos, m_selectionStart) ? Acceptable : Invalid;
}
