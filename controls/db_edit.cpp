#include "controls/db_edit.h"

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/data/field_type.h"
#include "platform/data/query.h"
#include "platform/ui/guarded.h"

#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopeGuard>

namespace controls {

namespace {

bool isWholeNumber(data::FieldType type)
{
    return type == data::FieldType::SmallInt || type == data::FieldType::Integer || type == data::FieldType::BigInt;
}

} // namespace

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
    // The record echoing what this edit wrote would replace the text being
    // typed by the value's own text ("0," by "0").
    if (m_writing)
        return;
    const data::Field *field = m_link.field();
    m_showing = true;
    // The field's display form ("1 234,50") is what a reader sees; the one
    // working in the edit gets the plain value to change.
    fitToField(m_link.field());
    QString shown;
    if (field)
        shown = hasFocus() ? field->AsString() : displayText(*field);
    m_shown = shown;
    // The same text again (the record only went into edit state on the first
    // key) keeps the user's selection, which that key replaces.
    if (shown != text()) {
        setText(shown);
        // A text longer than the edit is read from its start ("ПАО «Первый банк»"), not cut at its left.
        if (!hasFocus())
            setCursorPosition(0);
    }
    setReadOnly(!m_link.canModify());
    m_showing = false;
}

void TDBEdit::fitToField(data::Field *field)
{
    if (field == m_fitted)
        return;
    m_fitted = field;
    const data::FieldType type = field ? field->DataType() : data::FieldType::Unknown;
    // A text the column cannot hold is refused as it is typed, not by the
    // engine's truncation error when the record is saved.
    setMaxLength(type == data::FieldType::String && field->Size() > 0 ? field->Size() : 32767);
    // Only the validator this edit made is replaced.
    if (const QValidator *old = validator(); old && old->parent() == this) {
        setValidator(nullptr);
        delete old;
    }
    if (field && (isWholeNumber(type) || data::isNumericType(type))) {
        // What can still become a number as it is typed: a sign, digits,
        // group blanks, one decimal separator (either), an exponent.
        static const QRegularExpression integer(QStringLiteral("[-+]?[0-9 \\x{00A0}]*"));
        static const QRegularExpression number(QStringLiteral("[-+]?[0-9 \\x{00A0}]*([.,][0-9]*)?([eE][-+]?[0-9]*)?"));
        setValidator(new QRegularExpressionValidator(isWholeNumber(type) ? integer : number, this));
    }
}

void TDBEdit::nameField(data::Field &field) const
{
    if (field.DisplayLabel() != field.FieldName()) // it has a caption of its own
        return;
    for (const QLabel *label : window()->findChildren<QLabel *>()) {
        if (label->buddy() != this)
            continue;
        QString caption = label->text().remove(QLatin1Char('&')).trimmed();
        if (caption.endsWith(QLatin1Char(':')))
            caption.chop(1);
        if (!caption.isEmpty())
            field.setDisplayLabel(caption);
        return;
    }
}

void TDBEdit::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    show();
}

QString TDBEdit::displayText(const data::Field &field) const
{
    return m_displayFormat.isEmpty() ? field.DisplayText() : field.displayTextOf(field.Value(), m_displayFormat);
}

void TDBEdit::writeBack()
{
    data::Field *field = m_link.field();
    // The text as shown, display form included, is no new value.
    if (!field || !m_link.editing() || text() == m_shown || field->AsString() == text())
        return;
    nameField(*field);
    m_writing = true;
    try {
        field->setAsString(text());
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    m_shown = text();
}

void TDBEdit::keyPressEvent(QKeyEvent *event)
{
    // A character the field cannot take (a letter in a number) is refused
    // as it is typed and starts no editing of the record.
    if (validator() && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        QString candidate = text();
        int pos = cursorPosition();
        if (hasSelectedText()) {
            pos = selectionStart();
            candidate.remove(pos, selectedText().size());
        }
        candidate.insert(pos, event->text());
        if (validator()->validate(candidate, pos) == QValidator::Invalid) {
            event->accept();
            return;
        }
    }
    // Only keys that change the text start editing the record: Esc, Enter
    // and Tab carry a text too, but one the edit never takes, and an
    // untouched card they close or leave must not ask to be saved.
    const int key = event->key();
    const bool passesBy = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab
                          || key == Qt::Key_Backtab;
    const bool changesText =
        (!event->text().isEmpty() && !passesBy) || key == Qt::Key_Backspace || key == Qt::Key_Delete;
    if (changesText) {
        bool editing = false;
        ui::guarded([&] { editing = m_link.canModify() && m_link.edit(); }, this);
        if (!editing)
            return;
    }
    QLineEdit::keyPressEvent(event);
    // A number or a date typed so far need not be one yet ("-", "0,"): such
    // a field takes the text when the record is posted or the edit is left,
    // and only a text that is none by then is refused.
    const data::Field *field = m_link.field();
    const bool text =
        field && (field->DataType() == data::FieldType::String || field->DataType() == data::FieldType::Memo);
    if (m_link.editing() && text)
        ui::guarded([&] { writeBack(); }, this);
}

void TDBEdit::focusInEvent(QFocusEvent *event)
{
    if (text() == m_shown)
        show();
    QLineEdit::focusInEvent(event);
}

void TDBEdit::focusOutEvent(QFocusEvent *event)
{
    ui::guarded([&] { writeBack(); }, this);
    QLineEdit::focusOutEvent(event);
    // A text the field refused stays for the user to mend.
    if (text() == m_shown)
        show();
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

TDBMemo::TDBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    m_link.onDataChange = [this] { show(); };
    m_link.onEditingChange = [this] { setReadOnly(!m_link.canModify()); };
    m_link.onUpdateData = [this] { writeBack(); };
    setTabChangesFocus(true);
    setReadOnly(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { ui::guarded([this] { textEdited(); }, this); });
}

TDBMemo::~TDBMemo()
{
    m_link.onDataChange = nullptr;
    m_link.onEditingChange = nullptr;
    m_link.onUpdateData = nullptr;
    m_link.setDataSource(nullptr);
}

void TDBMemo::show()
{
    if (m_showing)
        return;
    const data::Field *field = m_link.field();
    const QString text = field ? field->AsString() : QString();
    setReadOnly(!m_link.canModify());
    if (text == toPlainText())
        return;
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

void TDBMemo::keyPressEvent(QKeyEvent *event)
{
    // A field that cannot change takes no keys, but the caret still moves.
    if (!event->text().isEmpty() && !m_link.canModify()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::textEdited()
{
    if (m_showing)
        return;
    data::Field *field = m_link.field();
    if (!field)
        return;
    if (field->Size() > 0 && toPlainText().size() > field->Size()) {
        // The column holds no more: the text typed beyond it is refused.
        m_showing = true;
        QTextCursor cursor = textCursor();
        setPlainText(toPlainText().left(field->Size()));
        cursor.setPosition(std::min(cursor.position(), field->Size()));
        setTextCursor(cursor);
        m_showing = false;
    }
    // The text goes into the field as it is typed, so the card knows at once
    // that it has changes; starting the edit must not put the old text back.
    m_showing = true;
    const auto done = qScopeGuard([this] { m_showing = false; });
    if (!m_link.edit()) {
        m_showing = false;
        show();
        return;
    }
    field->setAsString(toPlainText());
}

void TDBMemo::writeBack()
{
    data::Field *field = m_link.field();
    if (!field || !m_link.canModify() || field->AsString() == toPlainText())
        return;
    if (!m_link.edit())
        return;
    field->setAsString(toPlainText());
}

void TDBMemo::focusOutEvent(QFocusEvent *event)
{
    ui::guarded([&] { writeBack(); }, this);
    QPlainTextEdit::focusOutEvent(event);
}

TDBLookupCombo::TDBLookupCombo(QWidget *parent)
    : QComboBox(parent)
{
    m_link.onDataChange = [this] { show(); };
    m_link.onEditingChange = [this] { show(); };
    connect(this, &QComboBox::activated, this, [this](int index) { ui::guarded([&] { picked(index); }, this); });
}

TDBLookupCombo::~TDBLookupCombo()
{
    m_link.onDataChange = nullptr;
    m_link.onEditingChange = nullptr;
    m_link.setDataSource(nullptr);
}

void TDBLookupCombo::setList(data::Connection &connection, const QString &Sql, const QString &KeyField,
                             const QString &ListField)
{
    data::Query q(connection);
    q.setSQL(Sql);
    q.Open();
    setList(q, KeyField, ListField);
}

void TDBLookupCombo::setList(data::DataSet &Rows, const QString &KeyField, const QString &ListField)
{
    m_showing = true;
    clear();
    m_keys.clear();
    for (Rows.First(); !Rows.Eof(); Rows.Next()) {
        m_keys.push_back(Rows.FieldByName(KeyField)->Value());
        addItem(Rows.FieldByName(ListField)->AsString().trimmed());
    }
    m_showing = false;
    show();
}

void TDBLookupCombo::show()
{
    const data::Field *field = m_link.field();
    int index = -1;
    if (field && !field->IsNull())
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i].toLongLong() == field->AsInteger()) {
                index = static_cast<int>(i);
                break;
            }
    m_showing = true;
    setCurrentIndex(index);
    setEnabled(m_link.canModify() || m_link.field() == nullptr);
    m_showing = false;
}

void TDBLookupCombo::picked(int index)
{
    if (m_showing || index < 0 || index >= rowCount())
        return;
    data::Field *field = m_link.field();
    if (!field || !m_link.canModify() || !m_link.edit()) {
        show();
        return;
    }
    field->setValue(m_keys[static_cast<size_t>(index)]);
}

} // namespace controls
