#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace data {
class DataSource;
class Query;
} // namespace data

namespace controls {
class TRefGrid;
}

namespace masterdata {

// "Номенклатура": a small goods look-up by name, group, subgroup or key.
// Enter in a search field searches by that field; Enter in the grid, or
// "Выбрать", takes the current item, but only from a list that has rows.
class TMainRefSimpleForm : public QDialog
{
    Q_OBJECT

public:
    enum class SearchKind { Name = 1, Group = 2, SubGroup = 3, Key = 4 };

    // Starts on the items whose name is like Obozn (key 0 and a name) or
    // the item of the key.
    TMainRefSimpleForm(int cdMain, const QString &Obozn, QWidget *parent = nullptr);
    ~TMainRefSimpleForm() override;

    // Reopens the list on the items whose field of that kind holds the
    // text (upper-cased); a key search with no whole number finds nothing.
    void Search(SearchKind Kind, const QString &Text);
    [[nodiscard]] int RowCount() const;
    [[nodiscard]] int cdMain() const;
    [[nodiscard]] QString Obozn() const;

    void done(int r) override;

    QLineEdit *OboznE = nullptr;
    QLineEdit *SignE = nullptr;
    QLineEdit *SignSubE = nullptr;
    QLineEdit *cdMainE = nullptr;
    controls::TRefGrid *ListGR = nullptr;
    QPushButton *SelectBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    data::Query *ListQ = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void reopen(const QString &condition, const QVariant &value);
    void labelColumns();

    data::DataSource *m_source = nullptr;
};

// The look-up from a key and a name; true with the chosen item's key and
// name, false with both unchanged.
bool InputGoodsByCode(int &cdMain, QString &Obozn);

} // namespace masterdata
