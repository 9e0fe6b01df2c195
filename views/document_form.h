#pragma once

#include "views/view_form.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace data {
class DataSet;
class Field;
} // namespace data
namespace shell {
class TVariantMap;
}

namespace views {

class TDocument;
class TDocumVisibleCalculator;
class TVisibleCalculator;

// Code 17 of the view notification: the document whose key the payload
// holds has a child that was saved.
inline constexpr int kNotifyParentSaved = 17;

// The card of a document: caption from the document type, the identity the
// other windows compare, the report menu and buttons of the group
// "DocCardMain", refresh when another window saved the same document or a
// child of it, the discount-card reader while the card is active, and the
// shared goods-line operation of the trade cards.
class TDocumentForm : public TViewForm
{
    Q_OBJECT

public:
    explicit TDocumentForm(QWidget *parent = nullptr);
    ~TDocumentForm() override;

    // The view as a document; null for a form made without one.
    [[nodiscard]] TDocument *Document() const;

    void Init(bool SelectMode, bool &Cancel) override;
    // Writes nothing; tells the parent's card when the document has one.
    // Descendants save their data, call it, and answer their own result.
    bool Save() override;
    void ViewChanged(TViewForm *Sender) override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;

    // Data the discount-card reader read while this card was active, on the
    // user-interface thread.
    virtual void ReceiveData(QObject *Sender, const QByteArray &Buffer);
    // Caption := the name of the document type.
    virtual void UpdateCaption();

    // Date, or date and time when the setting General/RealDateWithTime of
    // every firm (1004) says so. throws data::Error
    void SetDateFieldFormat(data::Field &Field);

    // The reader follows the active card.
    void FormActivate();
    void FormDeactivate();

    // Adds the goods item chosen in a goods list (Values holds its row) to
    // the card's lines: a new line, or more of an existing one after
    // "Новая запись?". throws what the data sets and the database throw;
    // rtl::Error "Неверный коэффициент пересчета: <ratio>" (the new line is
    // cancelled)
    void AddGoodsLine(data::DataSet &Lines, data::DataSet &Header, shell::TVariantMap &Values, double Price,
                      int cdMoveParentNeed, bool CheckDuplicates, bool UseInvoicePrice, int cdMSH, double HowMany,
                      double Gradus, double Temper);

    std::unique_ptr<TDocumVisibleCalculator> HeaderCalculator;
    std::unique_ptr<TVisibleCalculator> LineCalculator;
    int cdEconomy = 0;
    QString Economy;

protected:
    // Where the input goes after a goods line was filled; a card with a
    // lines grid puts the focus on that column.
    virtual void FocusLineField(const QString &FieldName);

    bool event(QEvent *event) override;

private:
    void fillNewLine(data::DataSet &Lines, data::DataSet &Header, shell::TVariantMap &Values, double Price,
                     int cdMoveParentNeed, bool UseInvoicePrice, int cdMSH, double HowMany, double Gradus,
                     double Temper);
    bool m_readerAttached = false;
};

} // namespace views
