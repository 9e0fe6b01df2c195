#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace data {
class DataSet;
class Field;
} // namespace data

namespace controls {

// "Поиск": finds the next ("Вперед") or previous ("Назад") record whose
// text in one field contains the typed value, ignoring case, wrapping once
// round the data set; "Не найдено!" when no record has it. The last value
// typed is remembered for the next search of the program run.
class TKivDBLocalSearchForm : public QDialog
{
    Q_OBJECT

public:
    TKivDBLocalSearchForm(data::Field &field, const QString &caption, QWidget *parent = nullptr);
    ~TKivDBLocalSearchForm() override;

    // throws what the data set throws, after its controls are enabled again
    void FindNext(bool Forward);
    [[nodiscard]] bool found() const { return m_found; }

    QLabel *ValueL = nullptr;
    QLineEdit *ValueE = nullptr;
    QPushButton *ForwardBtn = nullptr;
    QPushButton *BackBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    [[nodiscard]] bool currentMatches(const QString &value) const;

    data::Field &m_field;
    QPointer<data::DataSet> m_dataSet;
    bool m_found = false;
};

// The modal local search on field; the window is titled with caption, or
// the field's display label when caption is blank.
void ShowLocalSearch(data::Field &Field, const QString &Caption);

} // namespace controls
