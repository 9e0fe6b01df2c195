#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace views {

// What the material stock card is opened with, filled by its callers (the
// goods list, the price list, the outgoing invoice's link to an incoming,
// the customer order and the reports) and copied by the card. Every writer
// starts from a value-initialised record. The card itself sets SelectMode
// and computes cdClientParent.
struct TStoreCardParams
{
    QString Obozn;        // the item's designation, shown in the header
    QString FromDate;     // period start as a date text
    QString ToDate;       // period end, same forms
    QString Msh;          // the unit quantities are shown in
    QString FieldKind;    // the grid column the user came from; "MCARD" from reports
    QString AddPrm;       // additional parameter of the movement chosen before
    QString ExtendedAttr; // its extended attribute
    int cdMsh = 0;
    int cdMoveInSel = 0; // the movement chosen before, 0 for none
    int cdMain = 0;
    int cdClientSelf = 0;
    int cdClientParent = 0;
    int cdSignDocum = 0; // type of the calling document, 0 when none
    int cdSignState = 0;
    int DocOptions = 0; // its option bits; 64 marks the choice of a batch for cutting
    int cdStoreGroup = 0;
    int cdManufacturer = 0; // 0 for all
    bool UpToDate = false;  // only movements dated on or before ToDate
    bool SelectMode = false;
    bool UseChain = false;
    QDateTime DocDateSel; // document date of the movement chosen before
    double PriceSel = 0;
    double PriceSCFSel = 0;
    double PriceRetailSel = 0;
    double RestInSel = 0;
};

// The entry point the stock card registers: a view made from one
// TStoreCardParams (QVariant::fromValue); its Values after a modal OK are
// cdMoveInSel, RestInSel, DocDateSel, ExtendedAttrSel, AddPrmSel, PriceSel,
// PriceSCFSel and PriceRetailSel.
inline const QString kStoreCardEntry = QStringLiteral("TStoreCardM.Create");

} // namespace views

Q_DECLARE_METATYPE(views::TStoreCardParams)
