#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QWidget;

namespace controls {
class TKivQuery;
}
namespace data {
class Query;
}

namespace documents {

// The "Статус докум." look-up of a plain card's header: the states
// Select_Allowed_SignStates gives the header's type (SignStateQ), the
// header's CDSIGNSTATE shown, a choice written into it.
class TSignStateLookup : public QObject
{
    Q_OBJECT

public:
    // StateField: the header's field the look-up shows and writes; Payment 1:
    // the payment states of the type instead of the others.
    TSignStateLookup(controls::TKivQuery &Header, QWidget *parent,
                     const QString &StateField = QStringLiteral("CDSIGNSTATE"), int Payment = 0);

    // The states of the header's CDSIGNDOCUM, the header's shown; nothing
    // without a header row. throws data::Error
    void Reopen();
    void Close();
    // The header's state as the current item; a state the type no longer
    // allows is shown too.
    void Show();

    QComboBox *Combo = nullptr;
    data::Query *SignStateQ = nullptr;

private:
    void Chosen(int index);
    controls::TKivQuery &m_header;
    QString m_stateField;
};

} // namespace documents
