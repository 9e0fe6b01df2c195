#pragma once

#include "controls/kiv_date_edit.h"
#include "platform/data/field_data_link.h"

namespace controls {

// The date edit of a date field: shows the field (NULL as no date), writes
// each stored date into it, putting the data set into edit state, and a
// clear button empties the field to NULL. What the user typed is written at
// the latest when the record is posted.
class TKivDBDateEdit : public TKivDateEdit
{
    Q_OBJECT

public:
    explicit TKivDBDateEdit(QWidget *parent = nullptr);
    ~TKivDBDateEdit() override;

    [[nodiscard]] data::DataSource *DataSource() const { return m_link.dataSource(); }
    void SetDataSource(data::DataSource *source);
    [[nodiscard]] QString FieldName() const { return m_link.fieldName(); }
    void SetFieldName(const QString &name);
    [[nodiscard]] bool ShowClearBtn() const { return m_showClear; }
    void SetShowClearBtn(bool show);

    void GetButtonRect(QRect &rect) const override;
    void ButtonClick() override;
    void Change() override;
    [[nodiscard]] QString DateCaption() const override;
    virtual void ClearClick();
    [[nodiscard]] QRect clearButtonRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] int buttonsWidth() const override { return m_showClear ? 42 : 21; }
    bool pressExtra(const QPoint &at) override;
    void releaseExtra(const QPoint &at) override;

private:
    void dataChange();

    data::FieldDataLink m_link;
    bool m_showClear = true;
    bool m_busy = false; // reading or writing the field
    bool m_clearPressed = false;
};

} // namespace controls
