#pragma once

#include "views/data_set_form.h"

#include <QStringList>

#include <memory>

namespace data {
class DataSource;
class UpdateSql;
} // namespace data
namespace controls {
class THotButton;
}

namespace views {

class TGlbRec;

// The older card: CardQ (a reopen query narrowed to one record by its key
// condition, or opened with parameter values) with its Save button (F2) and
// the question "Сохранить изменения ?" when it is hidden; a reopened card
// shows the record posted last.
class TCardForm : public TDataSetForm
{
    Q_OBJECT

public:
    explicit TCardForm(QWidget *parent = nullptr);
    ~TCardForm() override;

    shell::TReopenQuery *CardQ = nullptr;
    data::DataSource *CardDS = nullptr;
    data::UpdateSql *CardUpd = nullptr;
    QWidget *Panel = nullptr;
    controls::THotButton *ExitBtn = nullptr;
    controls::THotButton *SaveBtn = nullptr;

    QString KeyFix;
    QString KeyField;
    [[nodiscard]] const QStringList &ParamValues() const { return m_paramValues; }
    [[nodiscard]] bool Posted() const { return m_posted; }
    [[nodiscard]] TGlbRec &glbRec() const { return *m_glbRec; }

    void OpenData() override;
    void AskSave() override;
    void SaveData() override;
    void CancelData() override;
    void SaveBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void CardQAfterPost();
    void CardDSDataChange();

    std::unique_ptr<TGlbRec> m_glbRec;
    QStringList m_paramValues;
    bool m_paramsMade = false;
    bool m_posted = false;
};

} // namespace views
