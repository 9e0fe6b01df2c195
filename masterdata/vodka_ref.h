#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace controls {
class TKivDBGrid;
class TKivQuery;
class TDBLookupCombo;
class TKivDBRefEdit;
class TRefDBEdit;
} // namespace controls

namespace data {
class DataSource;
}

namespace masterdata {

// "Характеристики продукта": the characteristics of one goods item
// (VodkaRef, made with the "Нет" defaults when the user starts typing) and
// its certificates (VodkaSertRef by date), both saved in one transaction by
// "&Сохранить"; "&Выход" leaves without storing.
class TVodkaRefForm : public QDialog
{
    Q_OBJECT

public:
    TVodkaRefForm(int cdMain, const QString &Obozn, QWidget *parent = nullptr);
    ~TVodkaRefForm() override;

    QLineEdit *NameE = nullptr;
    QTabWidget *PageControl = nullptr;
    controls::TKivQuery *VodkaQ = nullptr;
    data::DataSource *VodkaDS = nullptr;
    controls::TKivQuery *SertQ = nullptr;
    data::DataSource *SertDS = nullptr;
    controls::TKivQuery *KindQ = nullptr;
    controls::TDBLookupCombo *KindCB = nullptr;
    controls::TRefDBEdit *ProtivopokE = nullptr;
    controls::TRefDBEdit *ExtViewE = nullptr;
    controls::TRefDBEdit *ColorE = nullptr;
    controls::TKivDBRefEdit *RelishE = nullptr;
    controls::TKivDBGrid *SertGR = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *ExitBtn = nullptr;

    [[nodiscard]] int cdMain() const { return m_cdMain; }
    // Both sets in one transaction; on failure both keep their changes and
    // the error goes on. throws data::Error
    void SaveBtnClick();
    void UpdateActions();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildItemPage(QWidget *page);
    void NewVodkaRecord();
    int m_cdMain = 0;
};

// "ShowProductCharacteristics" (cdMain, Obozn): the card, modal.
void ShowProductCharacteristics(int cdMain, const QString &Obozn);

} // namespace masterdata
