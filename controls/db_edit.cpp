#include "controls/db_edit.h"

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/ui/guarded.h"

#include <QKeyEvent>

namespace controls {

TDBEdit::TDBEdit(QWidget *parent)
    : QLineEdit(parent)
{
    m_link.onDataChange = [this] { show(); };
    m_link.onEditingChange = [this] { setReadOnly(!m_link.canModify()); };
    m_link.onUpdateData = [this] { writeBack(); };
    setReadOnly(true);
}

TDBEdit::~TDBEdit()
{
    m_link.onDataChange = nullptr;
    m_link.onEditingChange = nullptr;
    m_link.onUpdateData = nullptr;
    m_link.setDataSource(nullptr);
}

void TDBEdit::show()
{
    const data::Field *field = m_link.field();
    m_showing = true;
    setText(field ? field->AsString() : QString());
    setReadOnly(!m_link.canModify());
    m_showing = false;
}

void TDBEdit::writeBack()
{
    data::Field *field = m_link.field();
    if (!field || !m_link.editing() || field->AsString() == text())
        return;
    field->setAsString(text());
}

void TDBEdit::keyPressEvent(QKeyEvent *event)
{
    // Only keys that change the text start editing the record.
    if (!event->text().isEmpty() || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        bool editing = false;
        ui::guarded([&] { editing = m_link.canModify() && m_link.edit(); }, this);
        if (!editing)
            return;
    }
    QLineEdit::keyPressEvent(event);
    if (m_link.editing())
        ui::guarded([&] { writeBack(); }, this);
}

void TDBEdit::focusOutEvent(QFocusEvent *event)
{
    ui::guarded([&] { writeBack(); }, this);
    QLineEdit::focusOutEvent(event);
}

TDBCheckBox::TDBCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    m_link.onDataChange = [this] { show(); };
    connect(this, &QCheckBox::clicked, this, [this](bool checked) { clickedByUser(checked); });
}

TDBCheckBox::~TDBCheckBox()
{
    m_link.onDataChange = nullptr;
    m_link.setDataSource(nullptr);
}

void TDBCheckBox::show()
{
    const data::Field *field = m_link.field();
    m_showing = true;
    setChecked(field && field->AsString().trimmed() == ValueChecked);
    setEnabled(m_link.canModify());
    m_showing = false;
}

void TDBCheckBox::clickedByUser(bool checked)
{
    if (m_showing)
        return;
    ui::guarded(
        [&] {
            data::Field *field = m_link.field();
            if (!field || !m_link.canModify() || !m_link.edit()) {
                show();
                return;
            }
            field->setAsString(checked ? ValueChecked : ValueUnchecked);
        },
        this);
}

} // namespace controls
