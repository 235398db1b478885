// Keeps a numeric text field to a few digits: a validator that refuses an edit making the text
// longer than maxLength or inserting anything but digits. Interface files instantiate it.
#pragma once

#include <QPointer>
#include <QValidator>

class QLineEdit;

class CustomDigitFomatter : public QValidator {
    Q_OBJECT

public:
    // With a field, it becomes the field's validator and follows its selection.
    explicit CustomDigitFomatter(QLineEdit* field = nullptr);

    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }

    void setField(QLineEdit* field);

    // The edit from a selection starting at originalSelectionStart to the proposed text and caret.
    // A refusal for a non-digit sets the error text; one for length leaves it empty.
    bool isPartialStringValid(
        const QString& proposed, int proposedCaret, int originalSelectionStart, QString* error = nullptr) const;

    State validate(QString& input, int& pos) const override;

private:
    void noteSelection();

    int m_maxLength = 4;
    QPointer<QLineEdit> m_field;
    // A validator sees only the proposed text, so where the edit began is kept from the field.
    int m_selectionStart = 0;
    QMetaObject::Connection m_textConnection;
    QMetaObject::Connection m_cursorConnection;
    QMetaObject::Connection m_selectionConnection;
};
