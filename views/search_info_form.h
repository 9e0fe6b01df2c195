#pragma once

#include "shell/services/reopen_query.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace data {
class DataSource;
}
namespace controls {
class TRefGrid;
class THotButton;
} // namespace controls

namespace views {

// "Поиск": narrows a reopen query by one field (containing, at least, at
// most, a pattern or equal, optionally in any case and ordered by the
// field) and lets the user pick a found row.
class TSearchInfoForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSearchInfoForm(QWidget *parent = nullptr);
    ~TSearchInfoForm() override;

    void SetQuery(shell::TReopenQuery *query);
    [[nodiscard]] shell::TReopenQuery *query() const { return m_query; }
    QString FieldWhere;

    // throws data::Error when the search query fails; the condition stays.
    void SearchButtonClick();

    QLineEdit *ESearch = nullptr;
    controls::TRefGrid *GridSearch = nullptr;
    controls::THotButton *SearchButton = nullptr;
    controls::THotButton *GotoButton = nullptr;
    controls::THotButton *CancelBtn = nullptr;
    QRadioButton *SubRB = nullptr;
    QRadioButton *MoreRB = nullptr;
    QRadioButton *LessRB = nullptr;
    QRadioButton *LikeRB = nullptr;
    QRadioButton *EqualRB = nullptr;
    QCheckBox *UpCaseCB = nullptr;
    QCheckBox *SortCB = nullptr;
    QLabel *SrcIm = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<shell::TReopenQuery> m_query;
    std::unique_ptr<data::DataSource> m_source;
};

} // namespace views
