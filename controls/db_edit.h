#pragma once

#include "platform/data/field_data_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariant>

#include <vector>

namespace data {
class Connection;
class DataSet;
} // namespace data

namespace controls {

// A line edit bound to one field of a data source: shows the field's display
// text, in the edit's own display format where it has one (the plain text
// while focused), puts the data set into edit state on
// the first key and writes the text back when the record is posted (or the
// edit loses the focus). A text field takes no more characters than it
// holds, a number field only what can make a number; a field without a
// caption of its own takes the text of the label naming the edit, so that
// messages name it as the window does.
class TDBEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TDBEdit(QWidget *parent = nullptr);
    ~TDBEdit() override;

    void setDataSource(data::DataSource *source) { m_link.setDataSource(source); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    [[nodiscard]] QString dataField() const { return m_link.fieldName(); }
    // A number or date pattern (",0.00") the value is shown in while the edit
    // has no focus; empty: the field's own display text.
    void setDisplayFormat(const QString &format);
    [[nodiscard]] QString displayFormat() const { return m_displayFormat; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void show();
    void writeBack();
    [[nodiscard]] QString displayText(const data::Field &field) const;
    // Length and validator of a newly bound field.
    void fitToField(data::Field *field);
    // A field without a caption of its own takes its label's.
    void nameField(data::Field &field) const;

    data::FieldDataLink m_link;
    data::Field *m_fitted = nullptr;
    QString m_displayFormat;
    QString m_shown; // the text show() last put in, to tell it from a typed one
    bool m_showing = false;
    bool m_writing = false;
};

// A check box bound to one field: checked when the field holds
// ValueChecked, writing ValueChecked or ValueUnchecked at once on a click.
class TDBCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit TDBCheckBox(QWidget *parent = nullptr);
    ~TDBCheckBox() override;

    void setDataSource(data::DataSource *source) { m_link.setDataSource(source); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    QString ValueChecked = QStringLiteral("1");
    QString ValueUnchecked = QStringLiteral("0");

private:
    void show();
    void clickedByUser(bool checked);

    data::FieldDataLink m_link;
    bool m_showing = false;
};

// A memo bound to one text field: shows the field's text, puts the data set
// into edit state on the first change and writes the text back when the
// record is posted or the memo loses the focus. The field's length bounds
// what can be typed.
class TDBMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TDBMemo(QWidget *parent = nullptr);
    ~TDBMemo() override;

    void setDataSource(data::DataSource *source) { m_link.setDataSource(source); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    [[nodiscard]] QString dataField() const { return m_link.fieldName(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void show();
    void writeBack();
    void textEdited();

    data::FieldDataLink m_link;
    bool m_showing = false;
};

// A drop-down list over the rows of a list query (key and shown text), bound
// to an integer key field: shows the text of the field's key, writes the key
// of the row the user picks. A key without a row shows empty.
class TDBLookupCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit TDBLookupCombo(QWidget *parent = nullptr);
    ~TDBLookupCombo() override;

    void setDataSource(data::DataSource *source) { m_link.setDataSource(source); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    [[nodiscard]] QString dataField() const { return m_link.fieldName(); }
    // Reads the list: the rows of Sql on the connection, KeyField and
    // ListField of each. throws data::Error
    void setList(data::Connection &connection, const QString &Sql, const QString &KeyField, const QString &ListField);
    // The rows of an open data set, from the first to the last.
    void setList(data::DataSet &Rows, const QString &KeyField, const QString &ListField);
    [[nodiscard]] int rowCount() const { return static_cast<int>(m_keys.size()); }

private:
    void show();
    void picked(int index);

    data::FieldDataLink m_link;
    std::vector<QVariant> m_keys;
    bool m_showing = false;
};

} // namespace controls
