#pragma once

#include "platform/data/field_data_link.h"
#include "views/view.h"
#include "views/view_form.h"

#include <QLineEdit>
#include <QString>

class QAbstractButton;
class QAction;
class QFormLayout;
class QGroupBox;

namespace controls {
class TDBEdit;
class TKivDBRefEdit;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
}
namespace shell {
class TScriptUpdateSQL;
}

namespace masterdata {

// Bound edits added as rows of a card's form: a text, a date in the
// session's format and a reference writing its key and text.
controls::TDBEdit *addFieldEdit(QFormLayout *form, data::DataSource *source, const char *field, const char *caption);
QWidget *addFieldDate(QFormLayout *form, data::DataSource *source, const char *field, const char *caption);
controls::TKivDBRefEdit *addFieldReference(QFormLayout *form, data::DataSource *source, const char *reference,
                                           const char *key, const char *value, const char *caption);

// A card of one client ("ID=" its key, -1 for a new one) that learns a new
// client's key when it is first saved.
class TClientKeyView : public views::TView
{
public:
    using TView::TView;
    void SetClientKey(int key) { setID(key); }
};

// A date field typed and shown in one fixed pattern ("dd/MM/yyyy"), whatever
// the session's short date format: the person card's own dates, without
// changing how any other window reads or writes dates.
class TPatternDateEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TPatternDateEdit(const QString &pattern, QWidget *parent = nullptr);
    ~TPatternDateEdit() override;

    void setDataSource(data::DataSource *source) { m_link.setDataSource(source); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    [[nodiscard]] QString pattern() const { return m_pattern; }
    // Writes the typed text into the field; an impossible date is refused
    // with "Неверная дата: …" and the field keeps its value.
    void writeBack();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void show();

    data::FieldDataLink m_link;
    QString m_pattern;
    QString m_shown;
    bool m_writing = false;
};

// What the employee card and the private-person card share: one client row
// (CardQ, cached, written by a script of update-or-insert statements so that
// the rows the client's triggers made are never doubled), the short name
// that follows the full one, the save with notification code 5, and the
// close question. Both show one panel and no tabs.
class TPersonCardForm : public views::TViewForm
{
    Q_OBJECT

public:
    TPersonCardForm(const char *objectName, const char *caption, QWidget *parent = nullptr);
    ~TPersonCardForm() override;

    // An existing key without a client row is refused: "Нет клиента с кодом N".
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    // The card alone in one transaction; on failure the changes stay and the
    // error goes to the exception window. throws what the database throws
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void UpdateActions() override;
    void SaveBtnClick();

    [[nodiscard]] int ClientKey() const;

    controls::TKivQuery *CardQ = nullptr;
    shell::TScriptUpdateSQL *CardUPD = nullptr;
    data::DataSource *CardDS = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;

protected:
    // The title of the close question.
    [[nodiscard]] virtual QString CloseTitle() const = 0;
    // Reference keys the tables keep NOT NULL.
    [[nodiscard]] virtual QStringList ZeroKeys() const = 0;

    controls::TDBEdit *addEdit(QFormLayout *form, const char *field, const char *caption);
    TPatternDateEdit *addDate(QFormLayout *form, const char *field, const char *caption);
    // A date edit in the session's format (the employee card's).
    QWidget *addSessionDate(QFormLayout *form, const char *field, const char *caption);
    controls::TKivDBRefEdit *addReference(QFormLayout *form, const char *reference, const char *key, const char *value,
                                          const char *caption);
    // The header: code, name, short name, INN, birth date.
    QFormLayout *buildHeader(QWidget *parent, bool sessionDates);

private:
    void CardQBeforePost();
    void NameChanged();
    bool m_going = false;
};

} // namespace masterdata
