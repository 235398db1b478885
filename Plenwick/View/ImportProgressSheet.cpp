#include "View/ImportProgressSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ImportProgressSheet::ImportProgressSheet(const QString& message, QWidget* parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Importing"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(message, this));
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 1);
    m_progress->setTextVisible(false);
    column->addWidget(m_progress);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("importCancel"));
    m_cancelButton->setAutoDefault(false);
    row->addWidget(m_cancelButton);
    column->addLayout(row);
    QObject::connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        *m_cancelled = true;
        // The sheet stays until the import has stopped, so no second one starts beside it.
        m_cancelButton->setEnabled(false);
    });
}

void ImportProgressSheet::begin()
{
    *m_cancelled = false;
    m_cancelButton->setEnabled(true);
    m_progress->setRange(0, 0);
    open();
}

void ImportProgressSheet::finish()
{
    m_progress->setRange(0, 1);
    hide();
}

void ImportProgressSheet::reject()
{
    // Escape and the close box: only Cancel ends a running import.
}
