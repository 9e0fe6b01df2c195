#pragma once

#include "views/view.h"
#include "views/view_form.h"

#include <QMetaType>
#include <QString>
#include <QVector>

class QAbstractButton;
class QAction;
class QComboBox;
class QLineEdit;

namespace controls {
class TKivDBGrid;
class TKivQuery;
class TKivRefEdit;
} // namespace controls

namespace documents {

// One goods item of the selection list as the count takes it.
struct RevisionRow
{
    int cdMain = 0;
    QString Obozn;
    int cdMsh = 0;
    double Rest = 0;
};

// What "Загрузить список" hands to the count of that key: a copy of the
// list's rows, so that the count adds its lines whether or not the window
// that sent them is still there when the notification arrives.
struct RevisionRows
{
    int cdDocum = 0;
    QVector<RevisionRow> Rows;
};

// The inventory selection list "Список: Список для инвентаризации": the
// goods with a rest in the count's firm on the count's date, narrowed by
// item, group, subgroup, excise rate and bar code, loaded into the count in
// one step. One window per count (its key is the view's ID).
class TRevisionSelectCard : public views::TView
{
public:
    TRevisionSelectCard(Token token, const QString &params, int cdDocum, double DocDate, int cdClientSelf);

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

    [[nodiscard]] int cdDocum() const { return m_cdDocum; }
    [[nodiscard]] double DocDate() const { return m_docDate; }
    [[nodiscard]] int cdClientSelf() const { return m_cdClientSelf; }

    // Opens (or focuses) the list of the count modeless.
    static void ShowFor(int cdDocum, double DocDate, int cdClientSelf);

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdDocum;
    double m_docDate;
    int m_cdClientSelf;
};

// The window of the selection list: the filter panel CommonP, the rest list
// ListQ over report_rest_new_p in the grid ListGR, the buttons
// "Сформировать список" and "Загрузить список".
class TRevisionSelectCardForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TRevisionSelectCardForm(QWidget *parent = nullptr);
    ~TRevisionSelectCardForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // Reopens the list with the filters as they stand.
    void FormListBtnClick();
    // Hands the list's rows to the count (code 4) and closes.
    void UploadListBtnClick();

    // The excise choice's value: -1 "Все", else the rate's index.
    [[nodiscard]] int ExciseCode() const;

    QWidget *CommonP = nullptr;
    QLineEdit *BarCodeE = nullptr;
    QComboBox *AKCCB = nullptr;
    controls::TKivRefEdit *cdMainE = nullptr;
    controls::TKivRefEdit *cdSignE = nullptr;
    controls::TKivRefEdit *cdSignSubE = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    controls::TKivDBGrid *ListGR = nullptr;
    QAbstractButton *UploadListBtn = nullptr;
    QAbstractButton *FormListBtn = nullptr;
    QAction *FormListMI = nullptr;
    QAction *UploadListMI = nullptr;

private:
    [[nodiscard]] TRevisionSelectCard *Card() const;
    // The count's firm and date.
    void SetCountParams();
};

} // namespace documents

Q_DECLARE_METATYPE(documents::RevisionRows)
