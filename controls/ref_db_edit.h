#pragma once

#include "controls/db_edit.h"
#include "controls/ref_grid.h"
#include "platform/data/data_set.h"

#include <QPointer>

#include <functional>

namespace controls {

class RefSearch;

// A data-aware edit of the older cards that picks its value from a list
// window opened by name (the form registry, then the application's windows)
// or from the one-field search: Ctrl+F3 and a right click open the window,
// F12 (and Enter with adEnterKey) prefer the search; the chosen row's key
// goes into cdCur and, with adSetInfo, its text into the edit's own field.
class TRefDBEdit : public TDBEdit
{
    Q_OBJECT

public:
    using RefShow = std::function<void(TRefDBEdit &, QWidget *ref, bool &okRef)>;
    using Notify = std::function<void(TRefDBEdit &)>;

    explicit TRefDBEdit(QWidget *parent = nullptr);
    ~TRefDBEdit() override;

    void setDataSource(data::DataSource *source);
    [[nodiscard]] data::DataSource *dataSource() const { return m_source; }

    QString NameRefForm;
    QPointer<data::DataSet> RefDataSet;
    QString cdCur;
    QString cdRef;
    QString InfoRef;
    TAddOptions AddOptions = 0;
    RefShow OnRefShow;
    Notify OnRefOk;
    RefSearch *SrcInfoDlg = nullptr;

    // throws rtl::Error "Форма NAME не найдена." when a name finds nothing
    void EnsureRefForm();
    void LookUp(bool preferSearch);
    [[nodiscard]] QWidget *refForm() const { return m_refForm; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    [[nodiscard]] QWidget *findRefForm() const;
    [[nodiscard]] data::DataSet *refData(bool keep);

    QPointer<data::DataSource> m_source;
    QPointer<QWidget> m_refForm;
};

} // namespace controls
