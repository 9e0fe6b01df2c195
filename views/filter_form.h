#pragma once

#include "platform/data/data_set.h"
#include "shell/services/reopen_search_dialog.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <memory>

class QCheckBox;
class QMenu;
class QTableWidget;
class QToolButton;

namespace shell {
class TBigArr;
}
namespace controls {
class THotButton;
}

namespace views {

// "Значения поиска": the search-condition dialog of the older lists. One
// grid row per searchable field, read from FilterCond by a code or taken
// from the query's own fields; each row takes up to two comparisons, the
// operator and connector words come from menus opened at the mouse, and OK
// writes WHERE lines and extra tables into the reopen query.
class TFilterForm : public QDialog
{
    Q_OBJECT

public:
    enum Column { ColField, ColOper1, ColValue1, ColBetween, ColOper2, ColValue2, ColBefore, ColAfter };

    explicit TFilterForm(QWidget *parent = nullptr);
    ~TFilterForm() override;

    [[nodiscard]] QString IdentCode() const { return m_identCode; }
    void SetIdentCode(const QString &code) { m_identCode = code; }
    [[nodiscard]] data::DataSet *OwnerQ() const { return m_ownerQ; }
    void SetOwnerQ(data::DataSet *query) { m_ownerQ = query; }

    // Fills the grid from FilterCond or the query's fields. throws data::Error
    void LoadConditions();
    // The WHERE lines and the extra tables of the grid's rows; throws
    // rtl::Error for a value it refuses. tables may be null.
    void BuildFilter(QStringList &where, QStringList *tables);
    void ClearButtonClick();

    // The menu of a data cell's column (none for the caption and the
    // value columns); popped up at the mouse on a left-button release.
    [[nodiscard]] QMenu *menuFor(int row, int column) const;
    void popupMenu(int row, int column, const QPoint &globalPos);

    [[nodiscard]] QTableWidget *grid() const { return FilterGrid; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenu *makeMenu(const QString &name, const QStringList &words);
    void writeWord(const QString &word);
    void resetRows(int rows);
    void okClicked();
    void SpeedButton1Click();

    QString m_identCode;
    QPointer<data::DataSet> m_ownerQ;
    std::unique_ptr<shell::TBigArr> m_records;
    QTableWidget *FilterGrid = nullptr;
    controls::THotButton *OKBtn = nullptr;
    controls::THotButton *CancelBtn = nullptr;
    controls::THotButton *ClearButton = nullptr;
    QToolButton *CloseButton = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QCheckBox *IgnoreCaseChk = nullptr;
    QMenu *PMString = nullptr;
    QMenu *PMNotString = nullptr;
    QMenu *PMOper = nullptr;
    int m_menuRow = -1;
    int m_menuColumn = -1;
    QStringList m_pendingWhere;
    QStringList m_pendingTables;
};

// Installs the dialog as the reopen query's search dialog.
void InstallFilterDialog();

} // namespace views
